#include "TolmMac/Awake/CachedHelperRegistry.h"

#include "TolmCore/Error.h"
#include "TolmMac/Awake/HelperConnection.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace tolm;
using tolm::testing::runTask;
using tolm::testing::waitUntil;

namespace {

// A service manager whose every status query waits until the test answers it (a value, or a failure).
class SlowRegistry final : public HelperRegistry {
public:
    bool runsFromInstalledCopy() override { return true; }
    int status() override {
        std::unique_lock lock(m_mutex);
        ++m_queries;
        m_changed.wait(lock, [this] { return m_answers > 0 || m_open; });
        if (!m_open) {
            --m_answers;
        }
        if (!m_answer) {
            throw Error(QStringLiteral("systemctl did not answer."));
        }
        return *m_answer;
    }
    void registerService() override {}
    void openApprovalSettings() override {}

    void answer(std::optional<Status> value) {
        {
            std::lock_guard lock(m_mutex);
            m_answer = value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
            ++m_answers;
        }
        m_changed.notify_all();
    }
    // Every query from now on answers at once.
    void open(Status value) {
        {
            std::lock_guard lock(m_mutex);
            m_answer = static_cast<int>(value);
            m_open = true;
        }
        m_changed.notify_all();
    }
    int queries() {
        std::lock_guard lock(m_mutex);
        return m_queries;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<int> m_answer;
    int m_answers = 0;
    bool m_open = false;
    int m_queries = 0;
};

TEST(CachedHelperRegistry, ASlowOrFailingQueryNeverHoldsUpOrChangesTheHelperState) {
    SlowRegistry slow;
    tolm::testing::ManualClock clock;
    CachedHelperRegistry registry(slow);
    HelperConnection connection(registry, clock);

    // The query waits; the GUI thread does not.
    EXPECT_EQ(connection.state(), HelperState::notRegistered());
    EXPECT_FALSE(registry.known());
    ASSERT_TRUE(waitUntil([&] { return slow.queries() == 1; }));
    slow.answer(HelperRegistry::Status::enabled);
    EXPECT_EQ(runTask(connection.refreshedState()), HelperState::enabled());

    // A query that hangs or fails leaves the helper enabled: a running hold goes on.
    EXPECT_EQ(connection.state(), HelperState::enabled());
    ASSERT_TRUE(waitUntil([&] { return slow.queries() == 2; }));
    EXPECT_EQ(connection.state(), HelperState::enabled());
    EXPECT_EQ(slow.queries(), 2); // one query at a time
    slow.answer(std::nullopt);
    EXPECT_EQ(runTask(connection.refreshedState()), HelperState::enabled());

    // A real answer is taken.
    slow.answer(HelperRegistry::Status::requiresApproval);
    EXPECT_EQ(runTask(connection.refreshedState()), HelperState::requiresApproval());
    slow.open(HelperRegistry::Status::requiresApproval);
}

} // namespace
