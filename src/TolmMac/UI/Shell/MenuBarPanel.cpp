/*
 * Lays out a narrow panel of header, lid-closed section, two lists and footer, and fills it from a
 * feed and the lid-closed controller. The constructor builds the widgets first, then connects the
 * change signals to the render methods, then calls each render method once. Every render reads its
 * source afresh, so a signal needs to carry no data. Clicks go the other way: lid-closed controls
 * call the controller and leave the panel open, while those that lead elsewhere emit leaving()
 * before they call the commands. Both lists are rebuilt whole on a change, after which the tab
 * order is laid again.
 */
#include "TolmMac/UI/Shell/MenuBarPanel.h"

#include "TolmMac/App/DurationText.h"
#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/LineLimitedLabel.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/SymbolButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/TintedPanel.h"
#include "TolmMac/UI/Components/TolmMarkView.h"
#include "TolmMac/UI/Home/ApprovalReviewButton.h"
#include "TolmMac/UI/Home/ConnectionPill.h"
#include "TolmMac/UI/Home/HomeFeed.h"
#include "TolmMac/UI/Home/ProviderRowButton.h"
#include "TolmMac/UI/Shell/MenuBarAwake.h"
#include "TolmMac/UI/Shell/MenuBarCommands.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

namespace {

constexpr double groupTitleSize = 11.5;
constexpr int folderWidthAtMost = 110;

// Gives the folder name to show for a working directory: "/work/app/" becomes "app". The root "/"
// and an empty path come back as they are.
QString lastPathComponent(const QString& path) {
    QString trimmed = path;
    // QFileInfo gives an empty file name for a path that ends in a slash, so trailing slashes go
    // first. The size check keeps the last character, so "/" is not cut to nothing.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    const QString name = QFileInfo(trimmed).fileName();
    return name.isEmpty() ? trimmed : name;
}

// Counts whole hours and drops the rest: 3600 gives "1 hour", 14400 gives "4 hours", and 5400
// would also give "1 hour".
QString hours(double seconds) {
    const int whole = int(seconds / 3600);
    return whole == 1 ? QStringLiteral("1 hour") : QString::number(whole) + QStringLiteral(" hours");
}

// Empties a list of rows; a row goes later, since its own click may be what changed the list.
void clearRows(QVBoxLayout* rows) {
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // The row stays alive until the event loop runs again, so it is hidden now to keep it
            // from showing beside its successors.
            row->hide();
            row->deleteLater();
        }
        // takeAt() hands the layout item to the caller. Deleting it frees the item alone, not the
        // row widget.
        delete item;
    }
}

// Makes a titled box and hands back its empty row layout through the reference. The heading sits
// outside that layout, so clearRows() can empty the rows and leave the title in place.
QWidget* group(const QString& title, QVBoxLayout*& rows, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* heading = new ThemedLabel(title, groupTitleSize, Theme::Name::secondary, QFont::DemiBold, box);
    heading->setAccessibleName(title);
    layout->addWidget(heading);
    rows = new QVBoxLayout;
    rows->setSpacing(6);
    layout->addLayout(rows);
    box->setAccessibleName(title);
    return box;
}

} // namespace

// The feed, the controller and the commands are kept as references, so they must outlive the
// panel. The order of the addWidget() calls is the order from top to bottom.
MenuBarPanel::MenuBarPanel(HomeFeed& feed, MenuBarAwake& awake, MenuBarCommands& commands, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed)
    , m_awake(awake)
    , m_commands(commands) {
    setObjectName(QStringLiteral("menuBarPanel"));
    setAccessibleName(QStringLiteral("Tolm"));
    setFixedWidth(panelWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(14);
    layout->addWidget(makeHeader());
    layout->addWidget(makeAwakeSection());
    m_decisions = group(QStringLiteral("Waiting for you"), m_decisionRows, this);
    m_decisions->setObjectName(QStringLiteral("menuBar.waiting"));
    layout->addWidget(m_decisions);
    m_working = group(QStringLiteral("Working now"), m_workingRows, this);
    m_working->setObjectName(QStringLiteral("menuBar.working"));
    layout->addWidget(m_working);
    layout->addWidget(new Divider(Qt::Horizontal, this));
    layout->addWidget(makeFooter());

    setAutoFillBackground(true);
    // The panel colour is looked up on each run of the function, not once at construction.
    Theme::bind(this, [this] {
        QPalette colors = palette();
        colors.setColor(QPalette::Window, Theme::panel());
        setPalette(colors);
    });
    connect(&m_feed, &HomeFeed::linkChanged, this, &MenuBarPanel::renderStatus);
    connect(&m_feed, &HomeFeed::userChanged, this, &MenuBarPanel::renderStatus);
    connect(&m_feed, &HomeFeed::pendingDecisionsChanged, this, &MenuBarPanel::renderDecisions);
    connect(&m_feed, &HomeFeed::thisMacSessionsChanged, this, &MenuBarPanel::renderSessions);
    // These five changes can alter what renderAwake() draws, the time left included. The helper's
    // state is not among them because it is not drawn; start() asks for it at the click.
    for (const auto slice :
         {&MenuBarAwake::settingsChanged, &MenuBarAwake::holdingChanged, &MenuBarAwake::planChanged,
          &MenuBarAwake::heldSinceChanged, &MenuBarAwake::lidClosedChanged}) {
        connect(&m_awake, slice, this, &MenuBarPanel::renderAwake);
    }
    // The first fill comes last because the list renders end in orderTabs(), which walks the
    // buttons of every section and both row layouts. Those pointers have no value until the
    // sections are made.
    renderStatus();
    renderAwake();
    renderDecisions();
    renderSessions();
}

QWidget* MenuBarPanel::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new TolmMarkView(22, Theme::Name::ink, false, header), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new ThemedLabel(QStringLiteral("Tolm"), 14, Theme::Name::ink, QFont::DemiBold, header));
    auto* status = new QHBoxLayout;
    status->setSpacing(5);
    m_statusDot = new StatusDot(Theme::Name::accent, false, header);
    m_statusDot->setObjectName(QStringLiteral("menuBar.statusDot"));
    m_statusDot->setFixedSize(9, 9);
    status->addWidget(m_statusDot, 0, Qt::AlignVCenter);
    // The text starts empty; renderStatus() fills it at the end of construction.
    m_statusText = new ThemedLabel({}, 11.5, Theme::Name::secondary, QFont::Normal, header);
    m_statusText->setObjectName(QStringLiteral("menuBar.status"));
    status->addWidget(m_statusText, 0, Qt::AlignVCenter);
    status->addStretch(1);
    texts->addLayout(status);
    row->addLayout(texts, 1);
    auto* open = new SymbolButton(QStringLiteral("macwindow"), 16, Theme::Name::secondary,
                                  QStringLiteral("Open Tolm"), header);
    open->setObjectName(QStringLiteral("menuBar.openWindow"));
    open->setToolTip(QStringLiteral("Open Tolm"));
    connect(open, &QAbstractButton::clicked, this, [this] { showWindow(AppPage::home); });
    row->addWidget(open, 0, Qt::AlignVCenter);
    m_openWindow = open;
    return header;
}

QWidget* MenuBarPanel::makeAwakeSection() {
    // The section must exist before the rest of this method runs, since the labels and button rows
    // below take it as their parent. Its look here is the one renderAwake() gives while nothing is
    // held.
    m_awakeSection = new TintedPanel({Theme::Name::ink, 0.05, std::nullopt, 1, 10}, this);
    m_awakeSection->setObjectName(QStringLiteral("menuBar.awake"));
    m_awakeSection->setAccessibleName(QStringLiteral("Lid-closed mode"));
    auto* layout = new QVBoxLayout(m_awakeSection);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_moon = new SymbolView(QStringLiteral("moon.stars"), 16, Theme::Name::secondary, m_awakeSection);
    m_moon->setObjectName(QStringLiteral("menuBar.awakeSymbol"));
    top->addWidget(m_moon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new ThemedLabel(QStringLiteral("Lid-closed mode"), 13, Theme::Name::ink, QFont::Medium,
                                     m_awakeSection));
    m_subtitle = new LineLimitedLabel({}, 11.5, Theme::Name::secondary, 2, m_awakeSection);
    m_subtitle->setObjectName(QStringLiteral("menuBar.awakeSubtitle"));
    texts->addWidget(m_subtitle);
    top->addLayout(texts, 1);
    auto* turnOff = new SecondaryButton(QStringLiteral("Turn Off"), false, m_awakeSection);
    turnOff->setSmall(true);
    turnOff->setObjectName(QStringLiteral("menuBar.turnOff"));
    turnOff->setAccessibleName(QStringLiteral("Turn Off"));
    turnOff->setAccessibleDescription(QStringLiteral("Turns lid-closed mode off"));
    // The panel stays open after this click, and the controller's signals bring the section up to
    // date.
    connect(turnOff, &QAbstractButton::clicked, this, [this] { m_awake.turnOff(); });
    top->addWidget(turnOff, 0, Qt::AlignVCenter);
    m_turnOff = turnOff;
    layout->addLayout(top);

    // Wraps the buttons in a widget of their own so that renderAwake() can show or hide the whole
    // row with one call. The closing stretch keeps them at the left.
    const auto buttonRow = [this](const QString& name, const QList<QAbstractButton*>& buttons) {
        auto* row = new QWidget(m_awakeSection);
        row->setObjectName(name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        for (QAbstractButton* button : buttons) {
            // quick() makes the buttons as children of the panel. They become direct children of
            // the row here, in list order, which is what orderTabs() relies on.
            button->setParent(row);
            line->addWidget(button);
        }
        line->addStretch(1);
        return row;
    };
    // Durations are in seconds: 3600, 10800 and 28800 for one, three and eight hours. The task
    // mode has no end time, so it passes no duration. All four go through start(), which may open
    // the lid-closed page instead.
    m_offButtons = buttonRow(QStringLiteral("menuBar.offButtons"),
                             {quick(QStringLiteral("1 h"), QStringLiteral("Keeps this Mac awake for 1 hour"),
                                    [this] { start(AwakeMode::timed, 3600); }),
                              quick(QStringLiteral("3 h"), QStringLiteral("Keeps this Mac awake for 3 hours"),
                                    [this] { start(AwakeMode::timed, 10800); }),
                              quick(QStringLiteral("8 h"), QStringLiteral("Keeps this Mac awake for 8 hours"),
                                    [this] { start(AwakeMode::timed, 28800); }),
                              quick(QStringLiteral("While tasks run"),
                                    QStringLiteral("Keeps this Mac awake while assistants work"),
                                    [this] { start(AwakeMode::whileTasksRun, std::nullopt); })});
    layout->addWidget(m_offButtons);
    // These call extend() directly, without the checks in start(), because the row is shown only
    // while the timed mode is already chosen.
    m_timedButtons = buttonRow(QStringLiteral("menuBar.timedButtons"),
                               {quick(QStringLiteral("+1 h"), QStringLiteral("Adds ") + hours(3600),
                                      [this] { m_awake.extend(3600); }),
                                quick(QStringLiteral("+4 h"), QStringLiteral("Adds ") + hours(14400),
                                      [this] { m_awake.extend(14400); })});
    layout->addWidget(m_timedButtons);
    return m_awakeSection;
}

QAbstractButton* MenuBarPanel::quick(const QString& title, const QString& description,
                                     std::function<void()> action) {
    auto* button = new SecondaryButton(title, false, this);
    button->setSmall(true);
    button->setObjectName(QStringLiteral("menuBar.quick.") + title);
    button->setAccessibleName(title);
    button->setAccessibleDescription(description);
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    return button;
}

QWidget* MenuBarPanel::makeFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    const auto footerButton = [footer](const QString& title, const QString& name) {
        auto* button = new QuietButton(title, footer);
        button->setFont(Fonts::text(12.5, QFont::Medium));
        button->setObjectName(name);
        button->setAccessibleName(title);
        return button;
    };
    m_openTolm = footerButton(QStringLiteral("Open Tolm"), QStringLiteral("menuBar.openTolm"));
    m_openTolm->setAccessibleDescription(QStringLiteral("Opens the main window"));
    m_quit = footerButton(QStringLiteral("Quit"), QStringLiteral("menuBar.quit"));
    m_quit->setAccessibleDescription(QStringLiteral("Quits Tolm"));
    row->addWidget(m_openTolm);
    row->addStretch(1);
    row->addWidget(m_quit);
    connect(m_openTolm, &QAbstractButton::clicked, this, [this] { showWindow(AppPage::home); });
    connect(m_quit, &QAbstractButton::clicked, this, [this] {
        // The panel's popup is told to close before quitting is asked for, so it does not linger
        // while the application winds down.
        Q_EMIT leaving();
        m_commands.quit();
    });
    return footer;
}

// Being signed out outranks the link: whatever the link's state, the text is then "Not signed in".
QString MenuBarPanel::statusText(const LinkState& link, bool signedIn) {
    if (!signedIn) {
        return QStringLiteral("Not signed in");
    }
    return ConnectionPill::words(link);
}

Theme::Name MenuBarPanel::linkColor(const LinkState& link) {
    return ConnectionPill::dotColor(link);
}

// Picks one line by priority: a running hold first, then a plan that waits, then "Off".
QString MenuBarPanel::subtitle(const MenuBarAwake& awake) {
    if (awake.holding()) {
        // A known time left wins over the lid's position, so a timed hold reads the same with the
        // lid open or closed. The lid decides the wording only when there is no time to count
        // down.
        if (const std::optional<double> remaining = awake.remaining()) {
            return QStringLiteral("Awake \u00b7 ") + DurationText::spoken(*remaining) +
                   QStringLiteral(" left");
        }
        return awake.lidClosed() ? QStringLiteral("Awake with the lid closed")
                                 : QStringLiteral("Awake, ready for the lid to close");
    }
    const AwakePlanState plan = awake.plan();
    // Both conditions are needed: a plan that waits while the mode is off still reads "Off".
    if (plan.kind() == AwakePlanState::Kind::waiting && awake.settings().mode != AwakeMode::off) {
        return plan.message();
    }
    return QStringLiteral("Off");
}

QList<MacSession> MenuBarPanel::workingSessions(const QList<MacSession>& sessions) {
    QList<MacSession> working;
    for (const MacSession& session : sessions) {
        // Once the limit is reached, later busy sessions are passed over. With six busy sessions,
        // the first four are returned.
        if (session.state == MacSessionState::busy && working.size() < sessionsShownAtMost) {
            working.append(session);
        }
    }
    return working;
}

// The dot follows the link alone, while the text also depends on the sign-in. The same text
// becomes the panel's accessible description, so a screen reader and the eye get the same status.
void MenuBarPanel::renderStatus() {
    const LinkState link = m_feed.link();
    m_statusDot->setColor(linkColor(link));
    m_statusText->setText(statusText(link, m_feed.signedIn()));
    setAccessibleDescription(m_statusText->text());
}

// Two separate facts steer the section: the tint and the moon follow the hold, while the buttons
// follow the chosen mode. A mode that is chosen but not yet holding therefore shows Turn Off on a
// neutral background.
void MenuBarPanel::renderAwake() {
    const bool holding = m_awake.holding();
    const AwakeMode mode = m_awake.settings().mode;
    m_awakeSection->setLook(
        {holding ? Theme::Name::awake : Theme::Name::ink, holding ? 0.12 : 0.05, std::nullopt, 1, 10});
    m_moon->setSymbol(holding ? QStringLiteral("moon.stars.fill") : QStringLiteral("moon.stars"));
    m_moon->setColor(holding ? Theme::Name::awake : Theme::Name::secondary);
    m_subtitle->setText(subtitle(m_awake));
    m_awakeSection->setAccessibleDescription(m_subtitle->text());
    // Turn Off and the starting buttons exclude each other. The extending buttons join Turn Off in
    // the timed mode only, so in the task mode Turn Off stands alone.
    m_turnOff->setVisible(mode != AwakeMode::off);
    m_offButtons->setVisible(mode == AwakeMode::off);
    m_timedButtons->setVisible(mode == AwakeMode::timed);
}

void MenuBarPanel::renderDecisions() {
    clearRows(m_decisionRows);
    const QList<PendingDecision> pending = m_feed.pendingDecisions();
    // mid() copes with a shorter list, so two waiting decisions give two rows and five give three.
    for (const PendingDecision& decision : pending.mid(0, decisionsShownAtMost)) {
        auto* row = new ApprovalReviewButton(decision, m_decisions);
        row->setObjectName(QStringLiteral("menuBar.decision"));
        // The decision is captured by value because the pending list is local and the feed may
        // have changed by the time of the click. The window is brought to the sessions page before
        // the decision is opened on it.
        connect(row, &QAbstractButton::clicked, this, [this, decision] {
            showWindow(AppPage::sessions);
            m_commands.review(decision);
        });
        m_decisionRows->addWidget(row);
    }
    // A hidden group takes no room in the layout, so an empty list leaves neither a heading nor a
    // gap.
    m_decisions->setVisible(!pending.isEmpty());
    orderTabs();
}

// Rebuilds the list from this Mac's sessions in the same way as the decisions, but the limit is
// applied in workingSessions() and not here.
void MenuBarPanel::renderSessions() {
    clearRows(m_workingRows);
    const QList<MacSession> working = workingSessions(m_feed.thisMacSessions());
    for (const MacSession& session : working) {
        const QString folder = lastPathComponent(session.cwd);
        auto* row = new ProviderRowButton(session.provider, session.displayTitle(),
                                          {folder, Theme::Name::secondary, QFont::Normal, folderWidthAtMost},
                                          m_working);
        row->setObjectName(QStringLiteral("menuBar.session"));
        row->setAccessibleName(session.displayTitle());
        // The provider is named in words here for screen readers, along with the folder, since the
        // accessible name carries the session's title alone.
        row->setAccessibleDescription(AssistantProviders::displayName(session.provider) +
                                      QStringLiteral(", working in ") + folder);
        // The row keeps its own copy of the session, as it was when the row was drawn.
        connect(row, &QAbstractButton::clicked, this, [this, session] {
            showWindow(AppPage::sessions);
            m_commands.open(session);
        });
        m_workingRows->addWidget(row);
    }
    m_working->setVisible(!working.isEmpty());
    // The new rows are not yet in the right place in the focus chain, because Qt appends new
    // widgets at its end.
    orderTabs();
}

// Rows come and go; Tab still runs top to bottom.
void MenuBarPanel::orderTabs() {
    QList<QWidget*> order{m_openWindow, m_turnOff};
    // Direct children only, so the parts inside a button are not listed. The row's layout is no
    // widget and is left out by the type.
    order += m_offButtons->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    order += m_timedButtons->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QVBoxLayout* rows : {m_decisionRows, m_workingRows}) {
        for (int index = 0; index < rows->count(); ++index) {
            // Both layouts hold nothing but row widgets, and clearRows() has already taken the old
            // ones out, so no null or dying widget gets into the chain.
            order.append(rows->itemAt(index)->widget());
        }
    }
    order << m_openTolm << m_quit;
    // setTabOrder() links one pair at a time, so the pairs must be set from first to last. Hidden
    // buttons may stay in the chain, since Tab skips them.
    for (qsizetype index = 1; index < order.size(); ++index) {
        QWidget::setTabOrder(order.at(index - 1), order.at(index));
    }
}

void MenuBarPanel::start(AwakeMode mode, std::optional<double> duration) {
    // Both conditions are read at the moment of the click. If either fails, nothing is turned on
    // and the chosen mode and duration are not carried over to the page.
    if (m_awake.helperState().kind() == HelperState::Kind::enabled && m_awake.settings().acknowledgedSafety) {
        m_awake.turnOn(mode, duration);
        return;
    }
    // The lid-closed page leads through the helper's approval and the safety note first.
    showWindow(AppPage::awake);
}

void MenuBarPanel::showWindow(AppPage page) {
    // Emitted first, so that a popup holding the panel can close before the main window comes
    // forward.
    Q_EMIT leaving();
    m_commands.showWindow(page);
}

void MenuBarPanel::showEvent(QShowEvent* event) {
    // The time left moves on between the controller's own changes.
    renderAwake();
    QWidget::showEvent(event);
}

} // namespace tolm
