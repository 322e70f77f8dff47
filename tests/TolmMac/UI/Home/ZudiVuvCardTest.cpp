/*
 * Checks a card that shows one sentence about whether the assistant can run through Cursor. The
 * feed's signed-in flag decides whether the card is visible, and its installs decide the sentence.
 * One card lives through the whole test, so each step also checks that it follows the feed.
 */
#include "TolmMac/UI/Home/ZudiVuvCard.h"

#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/UI/Home/FakeAssistantToolsFeed.h"

#include <gtest/gtest.h>

namespace tolm {
namespace {

AssistantInstalls cursor(std::optional<QString> agent) {
    AssistantInstalls installs;
    // The map key and the provider inside the entry must agree. With no agent the entry still
    // carries the desktop app, which is the case of an app without its command-line tool.
    installs.insert(AssistantProvider::quib, AssistantInstall{AssistantProvider::quib,
                                                              std::move(agent),
                                                              QStringLiteral("/Applications/Cursor.app"),
                                                              {}});
    return installs;
}

TEST(ZudiVuvCardTest, SignedOutHiddenAppOnlyHintsAgentFoundIsReadyNeverAButton) {
    testing::FakeAssistantToolsFeed feed;
    feed.setSignedIn(false);
    feed.setInstalls(cursor(QStringLiteral("/Users/ada/.local/bin/cursor-agent")));
    QWidget page;
    // The page owns the card as its parent and is declared after the feed, so the card is
    // destroyed while the feed still exists.
    auto& card = *new ZudiVuvCard(feed, &page);
    page.show();
    EXPECT_FALSE(card.isVisible());

    feed.setSignedIn(true);
    EXPECT_TRUE(card.isVisible());
    auto* sentence = card.findChild<ThemedLabel*>(QStringLiteral("zudivuvCard.sentence"));
    EXPECT_EQ(sentence->text(), QStringLiteral("Ready. Tolm runs it through Cursor on this Mac."));

    feed.setInstalls(cursor(std::nullopt));
    EXPECT_EQ(sentence->text(),
              QStringLiteral("Install Cursor. Then Zudivuv is ready, with nothing to copy."));
    // No entry at all must read the same as an app without its agent.
    feed.setInstalls({});
    EXPECT_FALSE(ZudiVuvCard::ready(feed.installs()));
    EXPECT_EQ(sentence->text(),
              QStringLiteral("Install Cursor. Then Zudivuv is ready, with nothing to copy."));

    // Looks at each descendant widget, so a control added later that takes Tab focus fails here
    // with its class name.
    for (QWidget* child : card.findChildren<QWidget*>()) {
        EXPECT_EQ(child->focusPolicy() & Qt::TabFocus, 0) << child->metaObject()->className();
    }
}

} // namespace
} // namespace tolm
