/*
 * Tests the composer inside a whole page, where it can change its place and its chat. The page
 * fixture supplies the store and the page; each test changes the store or the page state and
 * checks that focus, draft and visibility follow.
 */
#include "ChatPageFixture.h"
#include "TolmMac/UI/Chat/ChatComposer.h"
#include "TolmMac/UI/Chat/ChatDropOverlay.h"
#include "TolmMac/UI/Chat/ComposerInput.h"

#include <QScrollArea>
#include <QTest>

namespace {

using namespace tolm;
using namespace tolm::testing;
using Flag = ChatPageState::Flag;

class ChatComposerInPageTest : public ChatPageFixture {
protected:
    void SetUp() override {
        makePage();
        QApplication::setActiveWindow(page.get());
        QApplication::processEvents();
    }
    // Looked up on each call, because opening another chat can replace the editor.
    ComposerTextView* editor() const { return page->composer()->input()->textView(); }
};

TEST_F(ChatComposerInPageTest, TheFirstMessageMovesTheComposerBelowTheTranscriptWithoutLosingTheFocus) {
    auto* welcome = find<QScrollArea>(QStringLiteral("home.overview"));
    ASSERT_TRUE(welcome->isAncestorOf(page->composer()));
    EXPECT_TRUE(editor()->hasFocus()) << "the welcome's editor takes the focus when the page opens";

    store.setComposer(true, false);
    QTest::keyClicks(editor(), QStringLiteral("Hello"));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(takeCalls().filter(QStringLiteral("send")), QStringList{QStringLiteral("send")});
    // The test plays the store's part after a send: the draft empties and the first message
    // arrives, which takes the composer out of the welcome.
    store.setDraft(QString());
    store.setMessages({chatMessage("m1", "user", "Hello")});

    EXPECT_FALSE(welcome->isVisible());
    EXPECT_FALSE(welcome->isAncestorOf(page->composer()));
    EXPECT_TRUE(editor()->hasFocus());
    EXPECT_TRUE(flag(Flag::composing));
    // Typing once more shows that the moved editor still writes to the store's draft.
    QTest::keyClicks(editor(), QStringLiteral("Next"));
    EXPECT_EQ(store.draft(), QStringLiteral("Next"));
}

TEST_F(ChatComposerInPageTest, OpeningAnotherChatHidesTheDropOverlayAndShowsThatChatsDraft) {
    page->state().set(Flag::droppingIntoEditor, true);
    EXPECT_TRUE(page->composer()->dropOverlay()->isVisible());
    store.setDraft(QStringLiteral("the other chat's draft"));
    store.setSelected(QStringLiteral("chat-2"), QStringLiteral("Other"));
    // Lets work queued by the change of chat finish before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(page->composer()->dropOverlay()->isVisible());
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("the other chat's draft"));
    EXPECT_TRUE(editor()->hasFocus());
}

} // namespace
