/*
 * Shows a short, ranked excerpt of the feed's sessions, or a sentence in its place when there are
 * none. Each change of the sessions or the link runs render, which picks the rows through recent,
 * hands them to the list model and switches between list and sentence. User actions go the other
 * way: a chosen row or the header button becomes a call on HomeCommands.
 */
#include "TolmMac/UI/Home/RecentSessions.h"

#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/RowListView.h"
#include "TolmMac/UI/Components/SessionListModel.h"
#include "TolmMac/UI/Components/SessionRowDelegate.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/HomeCommands.h"
#include "TolmMac/UI/Home/HomeFeed.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

RecentSessions::RecentSessions(HomeFeed& feed, HomeCommands& commands, const QString& home, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed)
    , m_commands(commands) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(new ThemedLabel(QStringLiteral("Sessions on this Mac"), 13, Theme::Name::secondary,
                                      QFont::DemiBold, this),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    m_seeAll = new QuietButton(QStringLiteral("See All"), this);
    m_seeAll->setObjectName(QStringLiteral("recentSessions.seeAll"));
    m_seeAll->setAccessibleName(QStringLiteral("See All"));
    m_seeAll->setAccessibleDescription(QStringLiteral("Opens the sessions page"));
    header->addWidget(m_seeAll, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    m_empty = new ThemedLabel({}, 13, Theme::Name::tertiary, QFont::Normal, this);
    m_empty->setObjectName(QStringLiteral("recentSessions.empty"));
    m_empty->setWordWrap(true);
    layout->addWidget(m_empty);

    m_model = new SessionListModel(home, this);
    m_list = new RowListView(this);
    m_list->setObjectName(QStringLiteral("recentSessions.list"));
    m_list->setAccessibleName(QStringLiteral("Sessions on this Mac"));
    m_list->setModel(m_model);
    // The list view does not take ownership of its delegate, so the list is also given as the
    // delegate's parent and deletes it.
    m_list->setItemDelegate(new SessionRowDelegate(m_list));
    m_list->setSpacing(1);
    m_list->setFitsRows(true);
    layout->addWidget(m_list);

    connect(m_seeAll, &QAbstractButton::clicked, this, [this] { m_commands.showPage(AppPage::sessions); });
    connect(m_list, &RowListView::chosen, this, [this](int row) {
        // The row number is looked up in the model when the signal arrives, and a row for which
        // the model returns null is ignored.
        if (const SessionListRow* chosen = m_model->rowAt(row)) {
            m_commands.open(chosen->session);
        }
    });
    connect(&m_feed, &HomeFeed::thisMacSessionsChanged, this, &RecentSessions::render);
    // The link matters here because the sentence for an empty list depends on whether the Mac is
    // connected.
    connect(&m_feed, &HomeFeed::linkChanged, this, &RecentSessions::render);
    render();
}

QList<MacSession> RecentSessions::recent(const QList<MacSession>& sessions) {
    // Four ranks, each kept in the given order: working and selectable, working, selectable, the rest.
    const auto rank = [](const MacSession& session) {
        // The state adds 0 or 2 and selectability adds 0 or 1, so the sums 0 to 3 are distinct and
        // working outweighs selectable. A busy session that can't be selected gets 1 and still
        // comes before an idle selectable one with 2.
        return (session.state == MacSessionState::busy ? 0 : 2) + (session.selectable() ? 0 : 1);
    };
    QList<MacSession> shown;
    // One pass for each rank keeps the given order within a rank without a sort. For sessions A to
    // H ranked 2, 0, 3, 0, 1, 2, 2, 3, the passes add B and D, then E, then A, F and G. That makes
    // six, so the pass for rank 3 never starts. An empty input gives an empty result.
    for (int wanted = 0; wanted < 4 && shown.size() < shownAtMost; ++wanted) {
        for (const MacSession& session : sessions) {
            if (rank(session) == wanted && shown.size() < shownAtMost) {
                shown.append(session);
            }
        }
    }
    return shown;
}

QString RecentSessions::emptyText(bool connected) {
    return connected ? QStringLiteral("Start Claude or Codex in a project and it appears here.")
                     : QStringLiteral("Sessions appear once this Mac is connected.");
}

void RecentSessions::render() {
    const QList<MacSession> shown = recent(m_feed.thisMacSessions());
    m_model->setSessions(shown);
    // The header button and the list appear together, and the sentence appears exactly when they
    // do not.
    m_seeAll->setVisible(!shown.isEmpty());
    m_list->setVisible(!shown.isEmpty());
    m_empty->setVisible(shown.isEmpty());
    m_empty->setText(emptyText(m_feed.link().kind == LinkState::Kind::connected));
    // The number of rows may have changed, so the layout is told to ask the list for its size
    // again.
    m_list->updateGeometry();
}

} // namespace tolm
