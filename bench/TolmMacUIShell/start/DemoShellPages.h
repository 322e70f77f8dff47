#pragma once

#include "testsupport/UI/Chat/FakeChatPage.h"
#include "testsupport/UI/Home/FakeAssistantToolsFeed.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/Shell/FakeShellModel.h"

namespace tolm {

class SystemClock;

// The pages of the demo account: the home page is the chat page with the demo chats and this Mac
// connected; the pages not visited at start are placeholders.
class DemoShellPages final : public ShellPages {
public:
    explicit DemoShellPages(SystemClock& clock);

    QWidget* page(AppPage page, QWidget* parent) override;
    QWidget* onboarding(QWidget* parent) override;
    QWidget* chatSearch(QWidget* parent) override;

private:
    SystemClock& m_clock;
    testing::FakeChatPageStore m_store;
    testing::FakeChatPageHost m_host;
    FakeHomeFeed m_feed;
    FakeHomeCommands m_commands;
    FakeHomeAwake m_awake;
    testing::FakeAssistantToolsFeed m_tools;
    PlaceholderShellPages m_others;
};

} // namespace tolm
