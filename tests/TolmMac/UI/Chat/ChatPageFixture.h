#pragma once

#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/TolmChatPageView.h"
#include "testsupport/ManualClock.h"
#include "testsupport/UI/Chat/FakeChatPage.h"
#include "testsupport/UI/Home/FakeAssistantToolsFeed.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>
#include <memory>

namespace tolm::testing {

// The chat page over hand-set models and virtual time, shown at the window's default size.
class ChatPageFixture : public ::testing::Test {
protected:
    // Loads still held end after the page has closed, so that no fetch is left waiting.
    void TearDown() override {
        page.reset();
        store.finishLoads();
    }

    void makePage() {
        page = std::make_unique<TolmChatPageView>(ChatPageModels{
            store, host, HomeViewModels{feed, commands, awake, tools, clock, QStringLiteral("/Users/ada")},
            clock, clock});
        page->resize(1220, 800);
        page->show();
    }

    template <typename T = QWidget> T* find(const QString& name) const { return requireChild<T>(page, name); }
    bool flag(ChatPageState::Flag which) const { return page->state().get(which); }
    // The calls the store received since the last look, then forgets them.
    QStringList takeCalls() { return std::exchange(store.calls, {}); }

    ManualClock clock;
    FakeChatPageStore store;
    FakeChatPageHost host;
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    FakeHomeAwake awake;
    FakeAssistantToolsFeed tools;
    std::unique_ptr<TolmChatPageView> page;
};

} // namespace tolm::testing
