/*
 * Checks that the text of a decision's notification names the folder of the session that asked,
 * matched by provider as well as by session id.
 */
#include "TolmMac/App/AppNotifications.h"

#include <gtest/gtest.h>

namespace {

using tolm::AssistantProvider;
using tolm::MacSession;
using tolm::PendingDecision;

// Id and device are fixed, so two sessions made here differ by provider and folder alone.
MacSession placed(AssistantProvider provider, const char* cwd) {
    MacSession session;
    session.id = "s1";
    session.deviceId = "mac";
    session.provider = provider;
    session.cwd = cwd;
    return session;
}

TEST(DecisionNotification, NamesTheFolderOfTheDecisionsOwnSessionOnly) {
    tolm::MacSnapshot snapshot;
    snapshot.sessions = {placed(AssistantProvider::claude, "/work/claude"),
                         placed(AssistantProvider::codex, "/work/codex")};
    PendingDecision pending{"mac", AssistantProvider::codex, "s1", {}};
    pending.decision.id = "d1";
    pending.decision.title = "Allow npm test?";
    EXPECT_EQ(tolm::AppNotifications::decision(pending, snapshot).body, "Allow npm test? \u00B7 codex")
        << "a session of another assistant with the same id is not the decision's";

    // The snapshot holds no quib session, so the text is the title without a folder.
    pending.provider = AssistantProvider::quib;
    EXPECT_EQ(tolm::AppNotifications::decision(pending, snapshot).body, "Allow npm test?");
}

} // namespace
