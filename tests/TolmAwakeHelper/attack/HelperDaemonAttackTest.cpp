#include "../HelperDaemonFixture.h"

#include <QElapsedTimer>

namespace {

using namespace tolm;
using tolm::testing::Client;
using tolm::testing::HelperDaemon;
using tolm::testing::statusOf;
using tolm::testing::waitUntil;

constexpr int realTimeLimit = Client::realTimeLimit;
const QStringList shortTick{QStringLiteral("--test-tick-interval-ms"), QStringLiteral("100")};

#define REQUIRE_ROOT()                                                                                       \
    if (::geteuid() != 0) {                                                                                  \
        GTEST_SKIP() << "needs root to run the attacker as a second user";                                   \
    }

// An attack on the socket while a short lease runs out: the lease ends at the first tick after it, as it
// does without the attack, and the owner is answered at once.
struct AttackRow {
    const char* name;
    QStringList attacker; // the client program's arguments after the socket
    bool allowedProgram;  // else a copy of the client that is not allowed to connect
    const char* ready;    // what the attacker prints once it is at work
    bool idle;            // the attacker only holds its connections open
    friend void PrintTo(const AttackRow& row, std::ostream* out) { *out << row.name; }
};

class HelperDaemonUnderAttack : public HelperDaemon, public ::testing::WithParamInterface<AttackRow> {};

qint64 cpuTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime and stime
}

TEST_P(HelperDaemonUnderAttack, RestoresSleepOnTimeAndAnswersTheOwner) {
    REQUIRE_ROOT();
    const AttackRow& row = GetParam();
    QString program = QStringLiteral(TOLM_HELPER_TEST_CLIENT);
    if (!row.allowedProgram) {
        program = path(QStringLiteral("bin/knocker"));
        QDir().mkpath(path(QStringLiteral("bin")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOLM_HELPER_TEST_CLIENT), program));
        ::chmod(program.toLocal8Bit().constData(), 0755);
        ::chmod(path(QStringLiteral("bin")).toLocal8Bit().constData(), 0755);
    }
    constexpr qint64 lease = 4000;
    journalLeaseEndingIn(lease);
    QElapsedTimer sinceJournal;
    sinceJournal.start();
    daemonDescriptorLimit = 256;
    start(shortTick);
    auto attacker =
        startClient(QStringList{row.attacker.first(), socketPath()} + row.attacker.mid(1), nobody, program);
    ASSERT_TRUE(waitUntil([&] { return attacker->canReadLine(); }, realTimeLimit));
    EXPECT_EQ(attacker->readLine().trimmed(), row.ready);
    const qint64 cpuBefore = cpuTicks(daemon->processId());
    QElapsedTimer window;
    window.start();

    QElapsedTimer answered;
    answered.start();
    Client owner(socketPath());
    ASSERT_TRUE(owner.connected());
    EXPECT_TRUE(statusOf(owner.call(HelperCall::status)).active);
    EXPECT_LT(answered.elapsed(), 1000);

    ASSERT_TRUE(waitUntil([this] { return sleepState() == "0"; }, realTimeLimit));
    // The first tick after the lease's end, give or take a loaded machine.
    EXPECT_LT(sinceJournal.elapsed(), lease + 1500);
    const double seconds = static_cast<double>(window.elapsed()) / 1000.0;
    const double busy = static_cast<double>(cpuTicks(daemon->processId()) - cpuBefore) /
                        static_cast<double>(::sysconf(_SC_CLK_TCK));
    if (row.idle) {
        // Idle attackers cost nothing between ticks.
        EXPECT_LT(busy, 0.3 * seconds) << busy << " s of CPU in " << seconds << " s";
    }
    attacker->kill();
    attacker->waitForFinished(realTimeLimit);
    // Refusals reach the log once, then at most once a minute.
    EXPECT_LE(log.count("refus"), 3) << log.left(2000).constData();
}

INSTANTIATE_TEST_SUITE_P(
    Table, HelperDaemonUnderAttack,
    ::testing::Values(
        AttackRow{"idleConnections", {QStringLiteral("idle"), QStringLiteral("1100")}, true, "open", true},
        AttackRow{"pipeliningClient", {QStringLiteral("pipeline")}, true, "pipelining", false},
        AttackRow{"floodOfRefusedPeers", {QStringLiteral("knock")}, false, "knocking", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
