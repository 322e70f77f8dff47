/*
 * Shows one project: its name and path, a button per assistant, and its sessions. The constructor
 * builds the widgets with mostly empty texts, and render fills them from the stored project and
 * the feed's current link state and snapshot. It runs again when the feed changes or setProject
 * brings a different project. User actions do not alter the view directly; they go out through the
 * commands or the folder opener.
 */
#include "TolmMac/UI/Projects/ProjectDetail.h"

#include "TolmCore/NaturalOrder.h"
#include "TolmCore/ProjectCatalog.h"
#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/ElidedLabel.h"
#include "TolmMac/UI/Components/FolderOpener.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/RowListView.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SessionListModel.h"
#include "TolmMac/UI/Components/SymbolButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Projects/ProjectCommands.h"
#include "TolmMac/UI/Projects/ProjectSessionRowDelegate.h"
#include "TolmMac/UI/Projects/ProjectSessionTips.h"
#include "TolmMac/UI/Projects/ProjectsFeed.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <vector>

namespace tolm {

namespace {

constexpr int assistantButtonHeight = 32;

} // namespace

// The widgets must all exist before render is first called, so that call and the feed connections
// stand at the end.
ProjectDetail::ProjectDetail(const ProjectsViewModels& models, const ProjectSummary& project, QWidget* parent)
    : QWidget(parent)
    , m_models(models)
    , m_project(project) {
    setObjectName(QStringLiteral("projectDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);

    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->addWidget(new SymbolView(QStringLiteral("folder"), 28, Theme::Name::accent, QFont::Light, this), 0,
                   Qt::AlignVCenter);
    top->addStretch(1);
    auto* actions = new SymbolButton(QStringLiteral("ellipsis"), 16, Theme::Name::secondary,
                                     QStringLiteral("Project actions"), this);
    actions->setObjectName(QStringLiteral("projectDetail.actions"));
    actions->setFixedSize(24, 24);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("projectDetail.actions.menu"));
    m_menu->addAction(showInFinder, this, &ProjectDetail::showFolder);
    // The path is read when the action is triggered and not when the menu is built, so it follows
    // a later setProject. The action is kept in a member because render shows it for saved
    // projects only.
    m_remove = m_menu->addAction(removeFromTolm, this,
                                 [this] { m_models.commands.removeSavedFolder(m_project.path); });
    connect(actions, &QAbstractButton::clicked, this,
            [this, actions] { m_menu->popup(actions->mapToGlobal(QPoint(0, actions->height() + 2))); });
    top->addWidget(actions, 0, Qt::AlignVCenter);
    header->addLayout(top);

    m_name = new ThemedLabel({}, 20, Theme::Name::ink, QFont::DemiBold, this);
    m_name->setObjectName(QStringLiteral("projectDetail.name"));
    m_name->setWordWrap(true);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With the horizontal policy Ignored, a long name does not widen the column through its size
    // hint; it wraps within the width it is given.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_name);
    m_path = new ElidedLabel({}, 12, Theme::Name::secondary, QFont::Normal, Qt::ElideMiddle, this);
    m_path->setObjectName(QStringLiteral("projectDetail.path"));
    header->addWidget(m_path);
    layout->addLayout(header);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The buttons get no text here, because their label depends on whether the assistant has a
    // session. Equal stretch factors share the row's width, and the map lets render and the
    // constructor work from the same list of providers.
    for (const AssistantProvider provider : AssistantProviders::allCases()) {
        auto* button = new SecondaryButton({}, false, this);
        button->setObjectName(QStringLiteral("projectDetail.assistant.") +
                              AssistantProviders::rawValue(provider));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Three labels such as "View Zudivuv" share the narrow column: the compact text keeps them whole,
        // at the height of the other buttons.
        button->setSmall(true);
        button->setMinimumHeight(assistantButtonHeight);
        connect(button, &QAbstractButton::clicked, this, [this, provider] { assistantClicked(provider); });
        buttons->addWidget(button, 1);
        m_assistants.insert(provider, button);
    }
    layout->addLayout(buttons);

    m_hint = new ThemedLabel({}, 12, Theme::Name::secondary, QFont::Normal, this);
    m_hint->setObjectName(QStringLiteral("projectDetail.hint"));
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);
    layout->addWidget(new Divider(Qt::Horizontal, this));

    auto* sessionsHeader = new QHBoxLayout;
    sessionsHeader->addWidget(
        new ThemedLabel(QStringLiteral("Sessions"), 13, Theme::Name::secondary, QFont::DemiBold, this));
    sessionsHeader->addStretch(1);
    m_count = new ThemedLabel({}, 12, Theme::Name::secondary, QFont::Normal, this);
    m_count->setObjectName(QStringLiteral("projectDetail.count"));
    sessionsHeader->addWidget(m_count);
    auto* sessionsBlock = new QVBoxLayout;
    sessionsBlock->setSpacing(8);
    sessionsBlock->addLayout(sessionsHeader);

    m_empty =
        new ThemedLabel(QStringLiteral("No sessions yet."), 13, Theme::Name::secondary, QFont::Normal, this);
    m_empty->setObjectName(QStringLiteral("projectDetail.empty"));
    m_empty->setContentsMargins(0, 8, 0, 0);
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // When there are no sessions the list is hidden and this label fills the space instead, which
    // keeps the header above it at the top.
    m_empty->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    sessionsBlock->addWidget(m_empty);

    // Rows pass from m_sessionRows through the tips model to the list view. Changes to the
    // sessions are made on the source model alone.
    m_sessionRows = new SessionListModel(m_models.home, this);
    auto* tips = new ProjectSessionTips(this);
    tips->setSourceModel(m_sessionRows);
    m_list = new RowListView(this);
    m_list->setObjectName(QStringLiteral("projectDetail.sessions"));
    m_list->setAccessibleName(QStringLiteral("Sessions in this folder"));
    m_list->setModel(tips);
    m_list->setItemDelegate(new ProjectSessionRowDelegate(m_list));
    m_list->setSpacing(2);
    // The list's row number is used on the source model without mapping, so the model in between
    // must keep rows one to one and in the same order. A row that no longer exists gives a null
    // pointer and the choice is ignored.
    connect(m_list, &RowListView::chosen, this, [this](int row) {
        if (const SessionListRow* chosen = m_sessionRows->rowAt(row)) {
            m_models.commands.open(chosen->session);
        }
    });
    sessionsBlock->addWidget(m_list, 1);
    layout->addLayout(sessionsBlock, 1);

    connect(&m_models.feed, &ProjectsFeed::linkChanged, this, &ProjectDetail::render);
    connect(&m_models.feed, &ProjectsFeed::snapshotChanged, this, &ProjectDetail::render);
    render();
}

// An equal project is ignored, so repeated updates with the same data do not rebuild the rows.
void ProjectDetail::setProject(const ProjectSummary& project) {
    if (!(project == m_project)) {
        m_project = project;
        render();
    }
}

// Orders by three keys: busy sessions first, then selectable ones, then the title in natural
// order. Given an idle selectable "Task 2", a busy "Zeta" and an idle unselectable "Alpha", the
// result is "Zeta", "Task 2", "Alpha": the title only decides between sessions equal in the first
// two keys.
QList<MacSession> ProjectDetail::sortedSessions(const QList<MacSession>& sessions) {
    // Positions are sorted rather than the sessions themselves: cheaper to move, and ties keep their order.
    std::vector<qsizetype> order(size_t(sessions.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) {
        const MacSession& a = sessions.at(left);
        const MacSession& b = sessions.at(right);
        const bool aBusy = a.state == MacSessionState::busy;
        const bool bBusy = b.state == MacSessionState::busy;
        // When exactly one side is busy, that side goes first, so returning aBusy is enough. The
        // selectable test below works the same way.
        if (aBusy != bBusy) {
            return aBusy;
        }
        if (a.selectable() != b.selectable()) {
            return a.selectable();
        }
        return NaturalOrder::lessThan(a.displayTitle(), b.displayTitle());
    });
    QList<MacSession> sorted;
    sorted.reserve(sessions.size());
    for (const qsizetype index : order) {
        sorted.append(sessions.at(index));
    }
    return sorted;
}

// Gives at most one hint, with the missing connection first: while the link is down, a folder
// unknown to the connector still gets the connection text. No value means that the hint line is
// hidden.
std::optional<QString> ProjectDetail::hint(bool linkConnected, const ProjectSummary& project) {
    if (!linkConnected) {
        return QStringLiteral("Connect this Mac to start or continue work.");
    }
    if (!project.knownToConnector()) {
        return QStringLiteral("Start a session to make this folder available on your phone.");
    }
    return std::nullopt;
}

QString ProjectDetail::assistantLabel(bool viewing, AssistantProvider provider) {
    return QStringLiteral("%1 %2").arg(viewing ? QStringLiteral("View") : QStringLiteral("New"),
                                       AssistantProviders::displayName(provider));
}

void ProjectDetail::render() {
    const bool connected = m_models.feed.linkConnected();
    // One snapshot is taken for the whole pass, so all the assistant buttons are judged against
    // the same state.
    const MacSnapshot snapshot = m_models.feed.snapshot();
    // The label shows the display form of the path, while its tooltip keeps the full stored path.
    const QString shownPath = ProjectCatalog::displayPath(m_project.path, m_models.home);
    m_name->setText(m_project.name());
    m_path->setText(shownPath);
    setPlainToolTip(m_path, m_project.path);
    m_remove->setVisible(m_project.saved);
    m_remove->setEnabled(m_project.saved);

    for (const AssistantProvider provider : AssistantProviders::allCases()) {
        // The lookup finds a button for each provider because the constructor filled the map from
        // the same allCases list.
        SecondaryButton* button = m_assistants.value(provider);
        const bool viewing = m_project.preferredSession(provider, snapshot).has_value();
        const QString label = assistantLabel(viewing, provider);
        button->setText(label);
        // Both kinds of action need the link, so without it the buttons are disabled even where a
        // session could be viewed; the hint then tells the user why.
        button->setEnabled(connected);
        button->setAccessibleName(label);
        button->setAccessibleDescription(viewing
                                             ? QStringLiteral("Shows this assistant's session in this folder")
                                             : QStringLiteral("Starts a new session in Terminal"));
    }

    const std::optional<QString> hintText = hint(connected, m_project);
    m_hint->setText(hintText.value_or(QString()));
    m_hint->setVisible(hintText.has_value());

    // The count, the rows and the choice between the list and the empty text all come from this
    // one list, so they cannot disagree.
    const QList<MacSession> shown = sessions();
    m_count->setText(QString::number(shown.size()));
    m_sessionRows->setSessions(shown);
    m_empty->setVisible(shown.isEmpty());
    m_list->setVisible(!shown.isEmpty());
}

// Asks again at the time of the click instead of relying on the label. If the session shown as
// "View" has gone from the feed's snapshot by then, a new one is started in Terminal.
void ProjectDetail::assistantClicked(AssistantProvider provider) {
    if (const std::optional<MacSession> session =
            m_project.preferredSession(provider, m_models.feed.snapshot())) {
        m_models.commands.open(*session);
    } else {
        m_models.commands.openInTerminal(provider, m_project);
    }
}

// A false result from the folder opener is turned into a message to the user, so the menu action
// does not end without any sign.
void ProjectDetail::showFolder() {
    if (!m_models.folders.showFolder(m_project.path)) {
        m_models.commands.folderMissing(m_project.path);
    }
}

} // namespace tolm
