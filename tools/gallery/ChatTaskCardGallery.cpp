/*
 * Builds one sheet that shows the computer-task card in a table of feed states, then twice more
 * inside an assistant reply. The item lists go into the table of states, and the sheet function
 * stores each state's feed in one shared fake before it builds the card that reads it. The replies
 * at the end look up a feed stored by that first loop, so the loop has to run before them. Feed
 * times count back from the same clock that the cards are given.
 */
#include "ChatTaskCardGallery.h"

#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Chat/TolmChatMessageView.h"
#include "TolmMac/UI/Chat/TolmComputerTaskView.h"
#include "testsupport/UI/Chat/FakeChatPage.h"
#include "testsupport/UI/Chat/FakeChatTaskFeeds.h"

#include <QAbstractButton>

namespace tolm::gallery {

namespace {

using namespace tolm::testing;
using Status = TolmComputerTaskSnapshot::Status;
using Kind = TolmComputerTaskSnapshot::Item::Kind;

// Bare cards and replies share this width, so their text wraps under comparable conditions.
constexpr int cardWidth = 520;

QList<TolmComputerTaskSnapshot::Item> workingItems() {
    return {
        taskItem(QStringLiteral("1"), Kind::status, QStringLiteral("Started in ~/code/tolm")),
        taskItem(QStringLiteral("2"), Kind::tool, QStringLiteral("Searched for `sessionTitle` in 14 files")),
        taskItem(QStringLiteral("3"), Kind::command, QStringLiteral("2 tests failed, 118 passed"),
                 QStringLiteral("ctest -L core --output-on-failure")),
        taskItem(QStringLiteral("4"), Kind::output,
                 QStringLiteral("The title is cut **before** the emoji is complete, so the last grapheme "
                                "breaks. I'm changing `SessionTitle::clip` to count graphemes.")),
    };
}

QList<TolmComputerTaskSnapshot::Item> finishedItems() {
    QList<TolmComputerTaskSnapshot::Item> items = workingItems();
    TolmComputerTaskSnapshot::Item answer = taskItem(
        QStringLiteral("5"), Kind::output,
        QStringLiteral(
            "Fixed. Titles are now clipped by grapheme, and a test covers a flag emoji at the limit."));
    // The flag, not the kind, sets the answer apart: item 4 is an output too, but an interim one.
    answer.final = true;
    items.append(answer);
    return items;
}

struct CardState {
    const char* caption;
    const char* provider;
    // Empty means that nothing is stored for the task, which is a different case from a stored
    // feed that is still loading.
    std::optional<TolmComputerTaskFeed> feed;
    bool expanded = false;
};

// Ages are offsets in milliseconds from the given time, so they come out the same on every run:
// 12'000 is 12 seconds, 185'000 is 3 minutes 5 seconds and 3'720'000 is 1 hour 2 minutes.
QList<CardState> states(qint64 now) {
    const qint64 checked = now - 12'000;
    TolmComputerTaskFeed firstCheck;
    firstCheck.loading = true;
    TolmComputerTaskFeed paused = taskFeed(Status::running, workingItems(), now - 185'000);
    // The status stays running; the read count standing at its limit is what marks this feed as
    // paused.
    paused.reads = TolmComputerTaskFeed::readLimit;
    TolmComputerTaskFeed review = taskFeed(Status::running, workingItems(), checked);
    review.snapshot->needsReview = true;
    review.snapshot->items.append(taskItem(QStringLiteral("r"), Kind::review,
                                           QStringLiteral("Allow Codex to run `git push origin fix-titles`?"),
                                           std::nullopt, QStringLiteral("Approval needed")));
    TolmComputerTaskFeed failedRefresh = taskFeed(Status::completed, finishedItems(), now - 3'720'000);
    // The finished snapshot stays in place beside the error, so this state has both old results
    // and a failure to show.
    failedRefresh.error = QStringLiteral("Could not refresh task activity. Use Refresh to try again.");
    TolmComputerTaskFeed truncated = taskFeed(Status::completed, finishedItems(), checked);
    truncated.snapshot->truncated = true;
    return {
        {"not checked yet, refresh focused", "codex", std::nullopt},
        {"first check running", "claude", firstCheck},
        {"working", "codex", taskFeed(Status::running, workingItems(), checked)},
        {"running, no update yet", "quib", taskFeed(Status::running, {}, checked)},
        {"updates paused", "codex", paused},
        {"disconnected", "claude", taskFeed(Status::running, workingItems(), checked, false)},
        {"waiting for review", "codex", review},
        {"completed", "codex", taskFeed(Status::completed, finishedItems(), checked)},
        {"completed, refresh failed", "codex", failedRefresh},
        {"failed", "claude",
         taskFeed(Status::failed,
                  {taskItem(QStringLiteral("1"), Kind::command, QString(), QStringLiteral("npm run build"))},
                  checked)},
        {"stopped", "zudivuv", taskFeed(Status::interrupted, {}, checked)},
        {"status unconfirmed", "codex", taskFeed(Status::unknown, workingItems(), checked)},
        {"completed, activity shown", "codex", truncated, true},
    };
}

} // namespace

std::unique_ptr<Sheet> chatTaskCardSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Computer-task card"), 2);
    auto* feeds = new FakeChatTaskFeeds;
    // The cards keep using the fake after this function returns, so the sheet takes it as a child
    // and it lives as long as the sheet does.
    feeds->setParent(sheet.get());
    SystemClock& clock = SystemClock::shared();
    int number = 0;
    for (const CardState& state : states(clock.nowMilliseconds())) {
        // The number goes up for states without a feed as well, so a task's id follows its place
        // in the table.
        const TolmComputerTaskReference reference =
            taskReference(QLatin1String(state.provider), QStringLiteral("task-%1").arg(++number));
        if (state.feed) {
            feeds->setFeed(reference, *state.feed);
        }
        auto* card = new TolmComputerTaskView(reference, *feeds, clock, clock);
        card->setFixedWidth(cardWidth);
        if (state.expanded) {
            // The button is looked up by object name and used at once, so the card must have
            // created it under exactly this name by the end of its constructor.
            card->findChild<QAbstractButton*>(QStringLiteral("chat.task.expand"))->click();
        }
        sheet->add(QString::fromUtf8(state.caption), card);
    }

    // In a reply, as the transcript shows it: the card under the reply's text, once with its activity open.
    for (const bool expanded : {false, true}) {
        TolmChatMessage reply =
            chatMessage(QStringLiteral("r1"), QStringLiteral("assistant"),
                        QStringLiteral("I asked Codex to look at the failing title test."));
        TolmChatToolCall call;
        call.id = QStringLiteral("call-1");
        // This is the third state of the table, "working", which was stored as codex task-3.
        // Provider and number must both match, so moving that state or changing its provider
        // changes what the replies show.
        call.activity = taskReference(QStringLiteral("codex"), QStringLiteral("task-3"));
        reply.content.toolCalls = {call};
        auto* message =
            new TolmChatMessageView(reply, [feeds, &clock](const TolmComputerTaskReference& reference) {
                // The callback may run after this function has returned: feeds is copied as a
                // pointer, and clock refers to the shared instance, not to a local object.
                return new TolmComputerTaskView(reference, *feeds, clock, clock);
            });
        message->setFixedWidth(cardWidth);
        if (expanded) {
            message->findChild<QAbstractButton*>(QStringLiteral("chat.task.expand"))->click();
        }
        // The height is measured last, because the click above can change how much room the reply
        // needs at this width.
        message->setFixedHeight(message->heightForWidth(cardWidth));
        sheet->add(expanded ? QStringLiteral("inside a reply, activity shown")
                            : QStringLiteral("inside a reply"),
                   message);
    }
    return sheet;
}

} // namespace tolm::gallery
