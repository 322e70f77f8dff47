/*
 * Talks to the helper's socket server through real client connections, with fakes behind the
 * service and an authority that stays silent until a test calls the stored answer. That silence
 * lets a test change the world between a request and its approval, such as closing the client. Two
 * tests lower the process's descriptor limit for a moment and must restore it before going on.
 * Progress is awaited with waitUntil, because the server answers asynchronously.
 */
#include "TolmAwakeHelperKit/HelperSocketServer.h"

#include "TolmAwakeHelper/HelperSocketClient.h"
#include "TolmAwakeHelperKit/AwakeHelperService.h"
#include "TolmAwakeHelperKit/HoldAuthorizing.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "testsupport/Helper/HelperFakes.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>

namespace {

using namespace tolm;
using tolm::testing::HelperSocketClient;
using tolm::testing::waitUntil;

// Answers only when the test says so.
class DeferredAuthority final : public HoldAuthorizing {
public:
    // Answers still owed, oldest first; calling one may come after its client has gone.
    std::vector<std::function<void(bool)>> pending;
    void authorize(const PeerCredentials&, std::function<void(bool)> done) override {
        pending.push_back(std::move(done));
    }
};

// The daemon's service over fakes, with an authority the test answers; each test makes its own server.
class ServedHelper : public ::testing::Test {
protected:
    tolm::testing::TemporaryFolder folder;
    tolm::testing::ManualClock clock;
    tolm::testing::FakeSleep sleep;
    tolm::testing::FakePower power;
    tolm::testing::FakeLid lid;
    tolm::testing::FakeLidPolicy lidPolicy;
    tolm::testing::TestJournal journal{folder.filePath(QStringLiteral("state"))};
    // Declared after the fakes it is built from, so it is destroyed before them.
    AwakeHelperService service{
        sleep, power, journal, lid, lidPolicy, clock, clock, QStringLiteral("boot"), [](int) {}};
    DeferredAuthority authority;
};

// Polls with a zero timeout, so it never waits. A closed connection also counts, since poll
// reports a hang-up as an event.
bool readable(const HelperSocketClient& client) {
    pollfd entry{client.descriptor(), POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

TEST_F(ServedHelper, AClientThatLeftWhileTheAuthorityWasAskedIsDroppedAndItsRequestNotCarriedOut) {
    HelperSocketServer server(service, ClientPolicy::make({QCoreApplication::applicationFilePath()}),
                              authority);
    const QString socket = folder.filePath(QStringLiteral("helper.sock"));
    QString error;
    ASSERT_TRUE(server.listen(socket, &error)) << error.toStdString();

    {
        // The inner scope ends this client while its request is still in pending.
        HelperSocketClient leaving(socket);
        leaving.request(HelperCall::hold,
                        QString::fromUtf8(AwakeJSON::encode(AwakeHoldRequest(
                            QUuid::createUuid(), std::nullopt, 300, 20, QStringLiteral("Build")))));
        ASSERT_TRUE(waitUntil([&] { return authority.pending.size() == 1; }));
    }
    HelperSocketClient next(socket);
    // The count is 2 because the departed client stays listed while its answer is owed.
    ASSERT_TRUE(waitUntil([&] { return server.clientCount() == 2; }));
    // Approval arrives too late: the count drops from 2 to 1 at once, and neither a hold nor a
    // sleep setting results.
    authority.pending.front()(true);
    EXPECT_EQ(server.clientCount(), 1);
    EXPECT_FALSE(service.currentHold());
    EXPECT_TRUE(sleep.sets.isEmpty());

    next.request(HelperCall::status);
    ASSERT_TRUE(waitUntil([&] { return readable(next); }));
    const auto reply = next.receive(0);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->id, 1);
    EXPECT_EQ(reply->message, std::nullopt);
    // Another 200 ms of silence shows that the departed client's answer did not go to this one.
    EXPECT_FALSE(waitUntil([&] { return readable(next); }, 200));
}

TEST_F(ServedHelper, KeepsDescriptorsInReserveUnderTheConnectionCap) {
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    const rlimit low{100, saved.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &low);
    // The cap is worked out during construction, so the low limit is needed only around this line.
    HelperSocketServer server(service, std::nullopt, authority);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(server.connectionCap(), 100 - HelperSocketServer::reservedDescriptors);
    EXPECT_EQ(HelperSocketServer(service, std::nullopt, authority).connectionCap(), 64);
}

} // namespace

namespace {

int highestOpenDescriptor() {
    int highest = 0;
    for (const QString& name :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        highest = std::max(highest, name.toInt());
    }
    return highest;
}

TEST_F(ServedHelper, OutOfDescriptorsItShedsWaitingConnectionsInsteadOfSpinning) {
    HelperSocketServer server(service, ClientPolicy::make({QCoreApplication::applicationFilePath()}),
                              authority);
    const QString socket = folder.filePath(QStringLiteral("helper.sock"));
    QString error;
    ASSERT_TRUE(server.listen(socket, &error)) << error.toStdString();
    std::vector<std::unique_ptr<HelperSocketClient>> waiting;
    for (int index = 0; index < 5; ++index) {
        waiting.push_back(std::make_unique<HelperSocketClient>(socket));
    }

    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    // The limit is one above the highest number in use: with 20 as the highest, 21 still permits 0
    // to 20, so only gaps remain.
    const rlimit exhausted{static_cast<rlim_t>(highestOpenDescriptor() + 1), saved.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &exhausted);
    std::vector<int> fillers; // the free numbers below the limit
    for (int filler = ::open("/dev/null", O_RDONLY | O_CLOEXEC); filler >= 0;
         filler = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) {
        fillers.push_back(filler);
    }
    // Kept in a variable because a failing ASSERT here would return with the limit still lowered
    // and the fillers open.
    const bool shed = waitUntil([&] { return server.refusedConnections() == 5; }, 5000);
    for (const int filler : fillers) {
        ::close(filler);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_TRUE(shed);
    EXPECT_EQ(server.clientCount(), 0);
    for (const auto& client : waiting) {
        EXPECT_TRUE(client->closedByPeer(1000));
    }
    // With room again, clients are served.
    HelperSocketClient next(socket);
    next.request(HelperCall::status);
    ASSERT_TRUE(waitUntil([&] { return readable(next); }));
    EXPECT_TRUE(next.receive(0));
}

} // namespace
