/*
 * Drives the sessions page and its assistant filter with clicks, keys and accessibility actions,
 * against fake models. The fixture gives the fakes three sample sessions, builds the page on them
 * and shows it; a test then changes a fake and reads the page, or acts on the page and reads what
 * the fake commands recorded. A click on a row is recorded as an opened session, while the tests
 * set the open session key themselves to make the detail appear. The sample sessions and the
 * reduced-motion setting are shared by the tests, so the samples are const and the setting is put
 * back after use.
 */
#include "TolmMac/UI/Sessions/SessionsPage.h"

#include "AccessibilityWalk.h"
#include "SessionsTestData.h"
#include "TolmMac/UI/Components/RowListView.h"
#include "TolmMac/UI/Components/SessionListModel.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Sessions/ApprovalsInbox.h"
#include "TolmMac/UI/Sessions/SessionDetail.h"
#include "TolmMac/UI/Sessions/SessionProviderFilter.h"
#include "testsupport/UI/Sessions/FakeSessionsModels.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace tolm {
namespace {

using namespace SessionsTestData;

// The names bind by position to the members of SampleSessions, so reordering that struct would
// silently swap the sessions. Tests copy a session before changing it.
const auto [fixBuild, docs, zebra, apple] = sampleSessions();

// Right after the click the highlight geometry must already be its destination, even in the pass
// where the slide is still running. The animation state is what tells the two passes apart.
TEST(SessionProviderFilterTest, HighlightSlidesToTheChosenOptionOrMovesAtOnceWithReducedMotion) {
    for (const bool reduced : {false, true}) {
        // Set before the filter is built, so that the filter sees one value for its whole life.
        Theme::setReduceMotion(reduced);
        SessionProviderFilter filter;
        filter.resize(filter.sizeHint());
        filter.show();
        auto* slide = filter.findChild<QPropertyAnimation*>();
        ASSERT_NE(slide, nullptr);
        QAbstractButton* codex = filter.options().at(2);
        QTest::mouseClick(codex, Qt::LeftButton);
        EXPECT_EQ(filter.selection(), AssistantProvider::codex);
        EXPECT_EQ(filter.highlightGeometry(), codex->geometry()) << "reduced: " << reduced;
        EXPECT_EQ(slide->state() == QAbstractAnimation::Running, !reduced) << "reduced: " << reduced;
        // Ends a running slide before the filter is destroyed at the end of the pass.
        slide->stop();
    }
    // The setting outlives this test; left on, it would take the slides away from the tests that
    // follow.
    Theme::setReduceMotion(false);
}

class SessionsPageTest : public ::testing::Test {
protected:
    // Apple is left out so that a test can add it later as a new folder, and so that no session
    // belongs to quib. The page has to be shown because Qt reports a child of a hidden window as
    // not visible, whatever its own state.
    void SetUp() override {
        fakes.sessions.setSessions({fixBuild, docs, zebra});
        page = std::make_unique<SessionsPage>(fakes.models());
        page->resize(1100, 700);
        page->show();
    }
    // Finds a session's current row by its id alone, so a renamed or busy copy finds the same row
    // as the original. Folder headers share the row numbering and are skipped. The result is -1
    // when the session has no row, which is also how a test sees that the search hid it.
    int rowOf(const MacSession& session) const {
        const QList<SessionListRow>& rows = page->listModel()->rows();
        for (qsizetype index = 0; index < rows.size(); ++index) {
            if (rows.at(index).kind == SessionListRow::Kind::session &&
                rows.at(index).session.id == session.id) {
                return int(index);
            }
        }
        return -1;
    }
    // Searches the page's descendants at any depth and gives null unless both name and type match,
    // so the object names used here must equal the ones the page sets.
    template <typename Widget = QWidget> Widget* find(const QString& name) const {
        return page->findChild<Widget*>(name);
    }

    // Declared before the page because members are destroyed in reverse order: the page goes
    // first, while the models it was built on still exist.
    FakeSessionsModels fakes;
    std::unique_ptr<SessionsPage> page;
};

TEST_F(SessionsPageTest, RowsOpenTheirSessionAndTheDetailFollowsTheOpenKey) {
    EXPECT_TRUE(page->showsPlaceholder());
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list.
    const QRect docsRow = page->list()->visualRect(page->listModel()->index(rowOf(docs)));
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, docsRow.center());
    ASSERT_EQ(fakes.commands.opened.size(), 1);
    EXPECT_EQ(fakes.commands.opened.first(), docs);
    const QRect header = page->list()->visualRect(page->listModel()->index(0));
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, header.center());
    EXPECT_EQ(fakes.commands.opened.size(), 1) << "folder headers open nothing";

    // Stands in for the application's answer to the open command.
    fakes.sessions.setOpenSessionKey(docs.conversationKey());
    ASSERT_FALSE(page->showsPlaceholder());
    SessionDetail* detail = page->detail();
    EXPECT_EQ(detail->session(), docs);
    EXPECT_TRUE(page->listModel()->rows().at(rowOf(docs)).selected);
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("sessions.search")), QStringLiteral("zebra"));
    EXPECT_EQ(rowOf(docs), -1);
    EXPECT_EQ(page->detail()->session(), docs) << "a hidden row's session stays open";
    fakes.sessions.setOpenSessionKey(zebra.conversationKey());
    // Compares addresses: the widget itself is kept and only its session changes.
    EXPECT_EQ(page->detail(), detail) << "the same detail follows the next session";
    EXPECT_EQ(detail->session(), zebra);
    // The open key still names zebra, but the session has left the snapshot, so the placeholder
    // returns.
    fakes.sessions.setSessions({fixBuild, docs});
    EXPECT_TRUE(page->showsPlaceholder());
}

// The spies stay attached throughout, so the expected counts are running totals and not counts for
// one step.
TEST_F(SessionsPageTest, SnapshotUpdatesTouchOnlyTheRowsThatChanged) {
    SessionListModel* model = page->listModel();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    MacSession renamed = zebra;
    renamed.title = QStringLiteral("Zebra crossing, part two");
    fakes.sessions.setSessions({fixBuild, docs, renamed});
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(reset.size(), 0);
    fakes.sessions.setOpenSessionKey(fixBuild.conversationKey());
    // One signal more than before: nothing was open earlier, so only the newly selected row
    // changes.
    EXPECT_EQ(changed.size(), 2);
    MacSession busy = fixBuild;
    busy.state = MacSessionState::busy;
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    fakes.sessions.setSessions({busy, docs, renamed});
    // The row is looked up again because a change of state may also change its place.
    EXPECT_EQ(model->rows().at(rowOf(busy)).session.state, MacSessionState::busy);
    EXPECT_EQ(reset.size(), 0);
    fakes.sessions.setSessions({busy, docs, renamed, apple});
    EXPECT_EQ(inserted.size(), 1) << "a new folder and its row arrive together";
    // Three folders and four sessions. The folders of fixBuild and docs differ only by a trailing
    // slash and count as one.
    EXPECT_EQ(model->rowCount(), 7);
}

TEST_F(SessionsPageTest, AScreenReadersToggleOnAFilterOptionChoosesIt) {
    // A checkable option offers assistive tools a toggle, which flips it without a click.
    const QList<std::pair<const char*, std::optional<AssistantProvider>>> steps = {
        {"sessions.filter.codex", AssistantProvider::codex},
        {"sessions.filter.codex", AssistantProvider::codex},
        {"sessions.filter.all", std::nullopt}};
    // The second step toggles codex while it is already chosen. A plain toggle would uncheck it
    // and leave nothing chosen, so exactly one option must be checked after each step; no value
    // means all assistants.
    for (const auto& [name, filter] : steps) {
        auto* option = find<QAbstractButton>(QLatin1String(name));
        QAccessible::queryAccessibleInterface(option)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(page->filter(), filter) << name;
        for (QAbstractButton* other :
             find<QWidget>(QStringLiteral("sessions.filter"))->findChildren<QAbstractButton*>()) {
            EXPECT_EQ(other->isChecked(), other == option)
                << name << " " << other->objectName().toStdString();
        }
    }
}

TEST_F(SessionsPageTest, EmptyTextsFilterAndInbox) {
    auto* empty = find<QLabel>(QStringLiteral("sessions.empty"));
    EXPECT_FALSE(empty->isVisible());
    // None of the three sessions is from quib, so this choice empties the list.
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("sessions.filter.quib")), Qt::LeftButton);
    EXPECT_EQ(page->filter(), AssistantProvider::quib);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("No sessions match."));
    // The text has to change in place, with the filter untouched.
    fakes.sessions.setLinkConnected(false);
    EXPECT_EQ(empty->text(), QStringLiteral("Sessions appear once this Mac is connected."));
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("sessions.filter.codex")), Qt::LeftButton);
    // The second click would uncheck an ordinary checkable button.
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("sessions.filter.codex")), Qt::LeftButton);
    EXPECT_EQ(page->filter(), AssistantProvider::codex) << "choosing the chosen option keeps it";
    // Docs is a codex session, so a row is shown again and the text hides although the link is
    // still down.
    EXPECT_FALSE(empty->isVisible());
    auto* all = find<QAbstractButton>(QStringLiteral("sessions.filter.all"));
    EXPECT_EQ(all->accessibleName(), QStringLiteral("All assistants"));
    EXPECT_FALSE(all->isChecked());
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("sessions.filter.codex"))->isChecked());
    EXPECT_EQ(find<QWidget>(QStringLiteral("sessions.filter"))->accessibleName(),
              QStringLiteral("Filter sessions by assistant"));

    auto* inbox = find<ApprovalsInbox>(QStringLiteral("approvalsInbox"));
    EXPECT_FALSE(inbox->isVisible());
    // One waiting decision is enough to show the inbox, and an empty list hides it again.
    fakes.decisions.setPendingDecisions({pending(docs, QStringLiteral("d1"))});
    EXPECT_TRUE(inbox->isVisible());
    fakes.decisions.setPendingDecisions({});
    EXPECT_FALSE(inbox->isVisible());

    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("sessions.refresh")), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("sessions.refresh")), Qt::LeftButton);
    EXPECT_EQ(fakes.commands.refreshes, 2);
}

TEST_F(SessionsPageTest, KeyboardChoosesSessionsAndEveryControlIsNamedAndReached) {
    // A waiting decision and an open session bring the inbox and the detail on screen, so the walk
    // covers their controls too.
    fakes.decisions.setPendingDecisions({pending(docs, QStringLiteral("d1"))});
    fakes.sessions.setOpenSessionKey(docs.conversationKey());
    // An empty result means no problem was found; otherwise the failure prints the text.
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(page.get()), "");
    page->list()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->list(), Qt::Key_Down);
    QTest::keyClick(page->list(), Qt::Key_Return);
    ASSERT_FALSE(fakes.commands.opened.isEmpty());
    EXPECT_EQ(SessionListModel::spokenName(docs), QStringLiteral("Codex, Write docs, Working"));
}

// With more decisions than the sidebar holds (12 at the smallest window), every one can still be reached,
// by pointer or keyboard, and the session list keeps room for several rows.
TEST_F(SessionsPageTest, EveryWaitingDecisionStaysReachableAndTheSessionListKeepsAUsableHeight) {
    // Thirty sessions over sixteen folders: projects 0 to 13 get two each, 14 and 15 get one. That
    // is far more than the list can show at once, so it competes with the inbox for height.
    QList<MacSession> sessions;
    QList<PendingDecision> decisions;
    for (int index = 0; index < 30; ++index) {
        sessions << session(QStringLiteral("s%1").arg(index), QStringLiteral("Session %1").arg(index),
                            QStringLiteral("/Users/ada/project-%1").arg(index % 16));
    }
    for (int index = 0; index < 12; ++index) {
        decisions << pending(sessions.at(index), QStringLiteral("d%1").arg(index),
                             QStringLiteral("Run step %1?").arg(index));
    }
    fakes.sessions.setSessions(sessions);
    fakes.decisions.setPendingDecisions(decisions);
    page->resize(980 - 64, 640 - 24);
    // Lets the pending layout work finish before sizes are measured.
    QCoreApplication::processEvents();

    RowListView* inbox = find<ApprovalsInbox>(QStringLiteral("approvalsInbox"))->list();
    const QRect pageRect = page->rect();
    EXPECT_GE(page->list()->height(), 150) << "the session list keeps a usable height";
    EXPECT_TRUE(pageRect.contains(QRect(inbox->mapTo(page.get(), QPoint()), inbox->size())))
        << "the inbox ends inside the page";
    inbox->setFocus(Qt::TabFocusReason);
    inbox->setCurrentIndex(inbox->model()->index(0, 0));
    // Walks down from the first decision, one key press for each later row.
    for (int row = 0; row < decisions.size(); ++row) {
        SCOPED_TRACE(row);
        if (row > 0) {
            QTest::keyClick(inbox, Qt::Key_Down);
        }
        // Stops at the first wrong row, since the geometry checks below would then describe
        // another decision.
        ASSERT_EQ(inbox->currentIndex().row(), row);
        const QRect shown = inbox->visualRect(inbox->currentIndex());
        // Being inside the viewport is not enough, as the viewport could itself be cut off by the
        // page; the next check maps the same rectangle to the page.
        EXPECT_TRUE(inbox->viewport()->rect().contains(shown)) << "the chosen row is scrolled into view";
        EXPECT_TRUE(
            pageRect.contains(QRect(inbox->viewport()->mapTo(page.get(), shown.topLeft()), shown.size())));
    }
    // The walk ended on the twelfth row, so Return must review d11.
    QTest::keyClick(inbox, Qt::Key_Return);
    ASSERT_EQ(fakes.commands.reviewed.size(), 1);
    EXPECT_EQ(fakes.commands.reviewed.first().decision.id, QStringLiteral("d11"));
}

// What the widget paints itself, without its children (the search field's text cursor blinks).
QImage ownPainting(QWidget* widget) {
    QImage picture(widget->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without the fill, two pictures of the same painting
    // could compare unequal.
    picture.fill(Qt::transparent);
    // Empty flags replace the default ones, which would draw the children as well.
    widget->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    return picture;
}

TEST_F(SessionsPageTest, TheAssistantFilterOptionsShareTheRowEqually) {
    auto* filter = find<SessionProviderFilter>(QStringLiteral("sessions.filter"));
    ASSERT_EQ(filter->options().size(), 4);
    const int width = filter->options().first()->width();
    for (QAbstractButton* option : filter->options()) {
        // A width that does not divide by four leaves spare pixels: 302 would give 76, 76, 75 and
        // 75.
        EXPECT_NEAR(option->width(), width, 1) << option->objectName().toStdString();
        EXPECT_EQ(option->height(), 32);
    }
    EXPECT_LE(filter->width(), SessionsPage::sidebarWidth);
}

// At the smallest window every option shows its whole name, chosen or not; logos stand beside the names only
// where there is room for both.
TEST_F(SessionsPageTest, EveryFilterOptionShowsItsWholeNameInTheSmallestWindow) {
    page->resize(980 - 64, 640 - 24);
    QCoreApplication::processEvents();
    auto* filter = find<SessionProviderFilter>(QStringLiteral("sessions.filter"));
    for (QAbstractButton* option : filter->options()) {
        // Each option is chosen in turn and all of them are measured again, because a choice may
        // change the room needed by both the old and the new option.
        option->click();
        for (QAbstractButton* shown : filter->options()) {
            EXPECT_LE(shown->sizeHint().width(), shown->width())
                << shown->objectName().toStdString() << " with " << option->objectName().toStdString()
                << " chosen";
        }
    }
    QAbstractButton* claude = filter->options().at(1);
    // Taken at the narrow width, so it measures the name without a logo.
    const int nameAlone = claude->sizeHint().width();
    SessionProviderFilter wide;
    wide.resize(640, wide.sizeHint().height());
    wide.show();
    // The size hint depends on the room the filter has: the same option asks for more once its
    // logo is shown, and must still fit.
    EXPECT_GT(wide.options().at(1)->sizeHint().width(), nameAlone) << "a wide filter shows the logos";
    EXPECT_LE(wide.options().at(1)->sizeHint().width(), wide.options().at(1)->width());
}

TEST_F(SessionsPageTest, TheSearchFieldTakesTheKeysOnArrivalWithoutARingUntilTheUserMovesThere) {
    // Qt gives a widget keyboard focus only in the active window, so the focus checks need this
    // first.
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* search = find<QLineEdit>(QStringLiteral("sessions.search"));
    // The ring is painted by the field's parent, so that is the widget to compare.
    QWidget* box = search->parentWidget();
    page->list()->setFocus(Qt::OtherFocusReason);
    const QImage unfocused = ownPainting(box);

    // This reason stands for focus set by the program, unlike the Tab reasons used below.
    search->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(search->hasFocus()) << "the page opens ready for typing a search";
    EXPECT_EQ(ownPainting(box), unfocused) << "no ring on arrival";

    // Focus must leave first, because Qt ignores a request to focus the widget that already has
    // it.
    page->list()->setFocus(Qt::TabFocusReason);
    search->setFocus(Qt::BacktabFocusReason);
    EXPECT_NE(ownPainting(box), unfocused) << "the ring shows once the user moves there";
}

} // namespace
} // namespace tolm
