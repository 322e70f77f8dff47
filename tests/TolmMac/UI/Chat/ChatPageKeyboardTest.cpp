/*
 * Checks that the chat page can be used from the keyboard and is named for assistive tools, by
 * walking it in its welcome and conversation states and by opening and closing a popover. The
 * walks return their findings as text, so an empty string means a pass and a failure prints what
 * was found.
 */
#include "AccessibilityWalk.h"
#include "ChatPageFixture.h"
#include "TolmMac/UI/Chat/ChatConnectionControls.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatPopover.h"

#include <QCoreApplication>
#include <QTest>

namespace {

using namespace tolm;
using namespace tolm::testing;

// The composer has tests of its own.
const QStringList composer = {QStringLiteral("chatComposer")};

class ChatPageKeyboardTest : public ChatPageFixture {
protected:
    void SetUp() override {
        host.setWindowActive(false);
        store.setThreads({chatThread("c1", "Alpha", true), chatThread("c2", "Beta")});
    }
    void TearDown() override {
        ChatPageFixture::TearDown();
        // Handles events still queued from closing the page while the models exist.
        QCoreApplication::processEvents();
    }
};

TEST_F(ChatPageKeyboardTest, TheWelcomeAndAConversationAreNamedAndWalkedByTab) {
    makePage();
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(page.get(), composer), "") << "welcome";
    store.setHistory(true, false, false);
    store.setMessages({chatMessage("m1", "user", "Hi"), chatMessage("m2", "assistant", "Hello")});
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(page.get(), composer), "") << "conversation";
}

TEST_F(ChatPageKeyboardTest, PopoversCloseOnEscapeAndGiveFocusBackToTheirButton) {
    makePage();
    QApplication::setActiveWindow(page.get());
    // The composer takes the focus once it has appeared; the person then moves on from there.
    QCoreApplication::processEvents();
    ChatConnectionControls* controls = page->connectionControls();
    QAbstractButton* info = controls->infoButton();
    // The button needs the focus before Space can open the popover, and it is where Escape must
    // return it.
    info->setFocus(Qt::TabFocusReason);
    QTest::keyClick(info, Qt::Key_Space);
    ASSERT_NE(controls->infoPopover(), nullptr);
    EXPECT_EQ(AccessibilityWalk::escapeProblems(controls->infoPopover(), info), "");
}

} // namespace
