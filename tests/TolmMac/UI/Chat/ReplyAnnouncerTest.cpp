#include "TolmMac/UI/Chat/ReplyAnnouncer.h"

#include "AccessibilityWalk.h"
#include "ChatPageFixture.h"

#include <QAccessible>
#include <QCoreApplication>

namespace {

using namespace tolm;
using namespace tolm::testing;

class ReplyAnnouncerTest : public ChatPageFixture {
protected:
    void SetUp() override { host.setWindowActive(false); }
    void TearDown() override {
        ChatPageFixture::TearDown();
        QCoreApplication::processEvents();
    }

    // The page, with what its reply status says recorded in `heard`, in order, as a screen reader hears it.
    void makeListenedPage() {
        makePage();
        ReplyAnnouncer* status = page->replyAnnouncer();
        QObject::connect(status, &ReplyAnnouncer::announced, status, [this, status](const QString& text) {
            EXPECT_EQ(status->accessibleName(), text);
            heard.append(text);
        });
    }

    // The user's message went out and the reply is streaming in `deltas` pieces of `text`.
    void streamReply(const QStringList& deltas) {
        store.setReply(true);
        user = chatMessage("u1", "user", "Tell me about rivers", "complete");
        store.setMessages({user, chatMessage("a1", "assistant", QString(), "streaming")});
        QString text;
        for (const QString& delta : deltas) {
            text += delta;
            store.setMessages({user, chatMessage("a1", "assistant", text, "streaming")});
        }
    }

    TolmChatMessage user;
    QStringList heard;
};

TEST_F(ReplyAnnouncerTest, TheStatusIsAnUnfocusableNamedStatusBar) {
    makePage();
    ReplyAnnouncer* status = page->replyAnnouncer();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(status);
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(interface->role(), QAccessible::StatusBar);
    EXPECT_EQ(interface->text(QAccessible::Name), "Reply status");
    EXPECT_FALSE(interface->state().focusable);
    EXPECT_EQ(status->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(page.get(), {QStringLiteral("chatComposer")}), "");
}

struct Ending {
    const char* name;
    const char* status;
    std::optional<QString> error;
    QString said;
};

class ReplyAnnouncerEndingTest : public ReplyAnnouncerTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(ReplyAnnouncerEndingTest, ManyDeltasAreHeardOnlyAsTheStartAndTheEnd) {
    const Ending& ending = GetParam();
    makeListenedPage();
    QStringList deltas;
    for (int i = 0; i < 40; ++i) {
        deltas.append(i == 0 ? QStringLiteral("Rivers **carry** water") : QStringLiteral(" on"));
    }
    streamReply(deltas);
    EXPECT_EQ(heard, QStringList{"Tolm is replying"}) << "nothing per delta";

    const QString text = QStringLiteral("Rivers **carry** water") + QStringLiteral(" on").repeated(39);
    store.setReply(true, QString(), ending.error);
    store.setMessages({user, chatMessage("a1", "assistant", text, QString::fromLatin1(ending.status))});
    store.setReply(false, QString(), ending.error);
    EXPECT_EQ(heard, (QStringList{"Tolm is replying", ending.said}));
    EXPECT_EQ(page->replyAnnouncer()->accessibleName(), ending.said);

    // The history fetched afterwards holds the same reply: nothing more is said.
    store.setMessages({user, chatMessage("a1", "assistant", text, QString::fromLatin1(ending.status))});
    EXPECT_EQ(heard.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ReplyAnnouncerEndingTest,
    ::testing::Values(Ending{"Complete", "complete", std::nullopt,
                             QStringLiteral("Rivers carry water") + QStringLiteral(" on").repeated(39)},
                      Ending{"Failed", "failed", QStringLiteral("The service is unavailable."),
                             "Reply interrupted. The service is unavailable."},
                      Ending{"Stopped", "interrupted",
                             QStringLiteral("Reply stopped. Refresh to check the saved response."),
                             "Reply interrupted. Reply stopped. Refresh to check the saved response."},
                      Ending{"FailedWithoutReason", "failed", std::nullopt, "Reply interrupted"}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(ReplyAnnouncerTest, TwoEqualRepliesAreBothHeard) {
    makeListenedPage();
    streamReply({"Yes."});
    store.setMessages({user, chatMessage("a1", "assistant", "Yes.", "complete")});
    store.setReply(false);
    store.setReply(true);
    const TolmChatMessage first = chatMessage("a1", "assistant", "Yes.", "complete");
    store.setMessages({user, first, chatMessage("a2", "assistant", QString(), "streaming")});
    store.setMessages({user, first, chatMessage("a2", "assistant", "Yes.", "complete")});
    EXPECT_EQ(heard, (QStringList{"Tolm is replying", "Yes.", "Tolm is replying", "Yes."}));
}

TEST_F(ReplyAnnouncerTest, HistoryAnotherChatAndAHiddenPageAreNotHeard) {
    makeListenedPage();
    // History from the service, a reply still streaming elsewhere included.
    store.setHistory(true, false, false);
    store.setMessages({chatMessage("u0", "user", "Hi", "complete"),
                       chatMessage("a0", "assistant", "Hello", "complete"),
                       chatMessage("a9", "assistant", "Half", "streaming")});
    store.setHistory(false, false, true);
    store.setMessages({chatMessage("u0", "user", "Hi", "complete"),
                       chatMessage("a0", "assistant", "Hello", "complete"),
                       chatMessage("a9", "assistant", "Half done", "complete")});
    EXPECT_EQ(heard, QStringList{}) << "history";

    streamReply({"Rivers"});
    store.setSelected(QStringLiteral("chat-2"), QStringLiteral("Other"));
    store.setMessages({chatMessage("a1", "assistant", "Rivers run", "complete")});
    EXPECT_EQ(heard, QStringList{"Tolm is replying"}) << "another chat";

    heard.clear();
    streamReply({"Rivers"});
    page->hide();
    store.setMessages({user, chatMessage("a1", "assistant", "Rivers run", "complete")});
    EXPECT_EQ(heard, QStringList{"Tolm is replying"}) << "hidden page";
}

TEST(ReplyAnnouncerSpokenTest, ReadsPlainTextCutAtTheLimit) {
    EXPECT_EQ(ReplyAnnouncer::spoken("# Title\n\n- **one** and `two`\n- [three](https://example.com)"),
              "Title one and two three");
    const QString spoken = ReplyAnnouncer::spoken(QStringLiteral("word ").repeated(400));
    EXPECT_LE(spoken.size(), ReplyAnnouncer::longest);
    EXPECT_TRUE(spoken.endsWith(QChar(0x2026)));
    EXPECT_TRUE(spoken.startsWith("word word"));
    const QString exact = QStringLiteral("a").repeated(ReplyAnnouncer::longest);
    EXPECT_EQ(ReplyAnnouncer::spoken(exact), exact);
}

} // namespace
