/*
 * Pictures the chat page inside the main window in four states. A table pairs each state's name
 * with a callback that fills the fake chat store with threads, a selected chat and whatever
 * messages, reply and composer flags the state needs. The loop turns each row into a named shot,
 * and saveWindows takes them in one call. The table has to live until that call returns, because
 * the shots refer to its rows.
 */
#include "ChatPageGallery.h"

#include "GalleryHelpers.h"
#include "TolmCore/Base64.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/TolmChatPageView.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "WindowShot.h"
#include "testsupport/UI/Chat/FakeChatPage.h"
#include "testsupport/UI/Home/FakeAssistantToolsFeed.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <functional>

namespace tolm::gallery {

namespace {

using testing::chatMessage;
using testing::chatThread;

// The setSelected calls below repeat some of these ids and titles, so change both together;
// otherwise the selected chat would not match its row in the list.
QList<TolmChatThread> threads() {
    return {chatThread(QStringLiteral("c1"), QStringLiteral("Flaky session list test"), true),
            chatThread(QStringLiteral("c2"), QStringLiteral("Release notes for 2.4")),
            chatThread(QStringLiteral("c3"), QStringLiteral("Snapshot decoder profile")),
            chatThread(QStringLiteral("c4"), QStringLiteral("Weekend trip packing list")),
            chatThread(QStringLiteral("c5"), QStringLiteral("Rewrite the onboarding copy"))};
}

// Ends on a question from the user, which leaves room for a state to append the reply it wants to
// show. The assistant's answer mixes bold text, a numbered list, a code block and inline code, so
// one message covers several kinds of formatting.
QList<TolmChatMessage> conversation() {
    return {
        chatMessage(QStringLiteral("m1"), QStringLiteral("user"),
                    QStringLiteral("Why does the session list test fail only on CI?")),
        chatMessage(
            QStringLiteral("m2"), QStringLiteral("assistant"),
            QStringLiteral("It depends on the **order** in which sessions arrive. On CI the snapshot "
                           "comes back before the socket has attached, so the list is built twice:\n\n"
                           "1. the snapshot fills the list;\n2. the socket replays the same sessions.\n\n"
                           "```cpp\nmodel.setRows(snapshot.sessions);\nsocket.attach();\n```\n\n"
                           "Sorting by `updatedAt` before comparing makes the test stable."),
            QStringLiteral("complete")),
        chatMessage(QStringLiteral("m3"), QStringLiteral("user"),
                    QStringLiteral("Can you write the fix and a test for it?")),
    };
}

// One row of the table; name ends up in the picture's file name, and set runs on the fake store
// for that picture.
struct PageState {
    const char* name;
    const char* caption;
    std::function<void(testing::FakeChatPageStore&)> set;
};

} // namespace

bool renderChatPageSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    const PageState states[] = {
        {"empty", "New chat: the welcome with this Mac's overview",
         [](testing::FakeChatPageStore& store) {
             store.setThreads(threads(), QStringLiteral("next"));
             // This id matches none of the five threads, so the chat on show is a new one that the
             // list does not hold.
             store.setSelected(QStringLiteral("local"), QStringLiteral("New chat"));
         }},
        {"mid-reply", "A reply streaming in",
         [](testing::FakeChatPageStore& store) {
             store.setThreads(threads());
             store.setSelected(QStringLiteral("c1"), QStringLiteral("Flaky session list test"));
             // A copy of the shared conversation, extended by a fourth message. That message opens
             // a code fence and does not close it, as happens while a reply is still arriving, so
             // the page has to draw a half-written block.
             QList<TolmChatMessage> messages = conversation();
             messages.append(
                 chatMessage(QStringLiteral("m4"), QStringLiteral("assistant"),
                             QStringLiteral("Here is the fix. The list now sorts before it compares, "
                                            "so a replayed session keeps its row:\n\n```cpp\n"
                                            "std::ranges::sort(rows, {}, &Row::updatedAt);"),
                             QStringLiteral("streaming")));
             store.setMessages(messages);
             // A running reply takes three settings that belong together: the message's streaming
             // status, this running flag with its activity text, and a composer with both flags
             // off.
             store.setReply(true, QStringLiteral("Writing code…"));
             store.setComposer(false, false);
         }},
        {"error", "A reply that failed, with the chat's error and a retry",
         [](testing::FakeChatPageStore& store) {
             store.setThreads(threads());
             store.setSelected(QStringLiteral("c2"), QStringLiteral("Release notes for 2.4"));
             // Keeps only the user's first question. The full conversation already has an m2, so
             // dropping it lets the interrupted answer use that id without a duplicate.
             QList<TolmChatMessage> messages = conversation().first(1);
             messages.append(
                 chatMessage(QStringLiteral("m2"), QStringLiteral("assistant"),
                             QStringLiteral("The release brings three changes worth a line each:"),
                             QStringLiteral("interrupted")));
             store.setMessages(messages);
             // The reply counts as stopped, so the activity text is empty and the error takes its
             // place, while the part that did arrive stays on the page as an interrupted message.
             store.setReply(false, QString(),
                            QStringLiteral("Tolm stopped responding. Refresh this chat before "
                                           "trying again."));
             store.setComposer(false, true);
         }},
        {"attachments", "Messages with files, sources and the phone-only notice",
         [](testing::FakeChatPageStore& store) {
             store.setThreads(threads());
             store.setSelected(QStringLiteral("c4"), QStringLiteral("Weekend trip packing list"));
             TolmChatMessage asked = chatMessage(QStringLiteral("m1"), QStringLiteral("user"),
                                                 QStringLiteral("Here is the view and last year's list. What "
                                                                "should I add for the mountains?"));
             // The first attachment is a picture that can be drawn; the second has only a PDF's
             // name and type over 48000 filler bytes, since its content is not meant to be opened.
             asked.content.attachments = {
                 TolmChatAttachment{QStringLiteral("a1"), QStringLiteral("view.png"),
                                    QStringLiteral("image/png"),
                                    encodedPicture(480, 320, QColor(0x7fb6e8), QColor(0xf3c68c))},
                 TolmChatAttachment{QStringLiteral("a2"), QStringLiteral("packing-2025.pdf"),
                                    QStringLiteral("application/pdf"),
                                    Base64::encode(QByteArray(48000, 'x'))}};
             TolmChatMessage answer = chatMessage(
                 QStringLiteral("m2"), QStringLiteral("assistant"),
                 QStringLiteral("For two nights above 2,000 m add:\n\n- a warm layer for the evening\n- rain "
                                "shell and gloves\n- a head torch\n\nThe forecast for Saturday shows showers "
                                "after three."),
                 QStringLiteral("complete"));
             // One source has a title and the other has none, so the picture covers both cases.
             answer.content.sources = {
                 TolmChatSource{QStringLiteral("https://weather.example.com/alps/saturday"),
                                QStringLiteral("Alpine forecast, Saturday")},
                 TolmChatSource{QStringLiteral("https://hiking.example.org/packing"), std::nullopt}};
             answer.content.phoneDetails = true;
             store.setMessages({asked, answer});
             store.setComposer(true, false);
             store.setDraft(QStringLiteral("And for the drive there?"));
         }},
    };
    QList<NamedShot> shots;
    for (const PageState& state : states) {
        WindowShot shot;
        shot.page = AppPage::home;
        // The captured reference is to an element of states, not to something local to the loop
        // body, so it stays valid when saveWindows runs the callback after the loop has ended.
        shot.set = [&state](FakeShellModel&, FakeShellPages& pages) { state.set(pages.chat); };
        // Pictures decode and code blocks lay out over a few turns of the event loop.
        shot.arrange = [](MainWindow&, FakeShellPages&) { settle(150); };
        shots.append(NamedShot{state.name, shot});
    }
    return saveWindows(QStringLiteral("chat-page"), shots, folder, lookName, log);
}

} // namespace tolm::gallery
