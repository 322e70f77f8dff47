#include "AppModelFixture.h"
#include "TolmCore/ConnectorLocalState.h"
#include "TolmMac/App/AccountFlows.h"
#include "TolmMac/Connector/ConnectorReleaseChannel.h"
#include "devservice/ReleaseSigningKey.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <csignal>

namespace tolm::testing {
namespace {

using namespace std::chrono_literals;

// The whole road on this machine: the model with the real connector service, the stand-in's release signed
// with a development key, and the stand-in connector it installs, all in a temporary home.
class ConnectorRoad : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        followRealTime();
        const devservice::ReleaseSigningKey key = devservice::ReleaseSigningKey::generate();
        devservice::StandInRelease release;
        release.heartbeatSeconds = QStringLiteral("0.2");
        release.connectionWaitSeconds = 20;
        stand.connectorRelease().publish(key, stand.origin().toString(), release);
        developmentReleaseKey = key.publicKeySPKIBase64();
        connectorSettings.channel = ConnectorReleaseChannel::forEnvironment(environment());
        connectorSettings.applicationEnvironment = {{QStringLiteral("USER"), QStringLiteral("ada")}};
        connectorSettings.temporaryFolder = temporary.path();
        connectorSettings.timing.setup = 60s;
    }

    void TearDown() override {
        // The connector runs in the background until it is stopped; nothing may outlive the test.
        const QString pidFile =
            ConnectorPaths(home.path()).configDirectory() + QStringLiteral("/connector.pid");
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly)) {
            const int pid = QString::fromLatin1(file.readAll()).trimmed().toInt();
            if (pid > 1) {
                ::kill(pid, SIGKILL);
            }
        }
    }

    // The connector stamps its status with the real time, and the model reads it against its clock.
    void followRealTime() {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now > clock.nowMilliseconds()) {
            clock.setWallTime(now);
        }
    }

    // Lets the model's short pauses pass while `busy` holds; the connector's processes run in real time.
    void runTimersWhile(const std::function<bool()>& busy) {
        const auto pausing = [this] {
            const qint64 next = clock.nextTimerIn();
            return next >= 0 && next <= 2'000;
        };
        QElapsedTimer elapsed;
        elapsed.start();
        while (busy() && elapsed.elapsed() < 60'000) {
            followRealTime();
            waitUntil([&] { return !busy() || pausing(); }, 100);
            if (pausing()) {
                clock.advance(clock.nextTimerIn());
            }
        }
    }

    TemporaryFolder temporary;
};

TEST_F(ConnectorRoad, SignInConnectThisMacAndAnswerItsDecision) {
    AppModel& model = build();
    const QString email = QStringLiteral("ada@example.com");
    runTask(model.accountFlows().sendEmailCode(email));
    const std::optional<QString> code = stand.auth().lastCode(email);
    ASSERT_TRUE(code);
    // Signing in starts the automatic setup, which installs the connector from the signed release.
    runTask(model.accountFlows().verifyEmailCode(email, *code));
    ASSERT_TRUE(model.user());
    ASSERT_TRUE(waitUntil([&] { return model.setup().running; }));
    runTimersWhile([&] { return model.setup().running; });
    ASSERT_FALSE(model.setup().running);
    ASSERT_EQ(model.setup().error, std::nullopt) << model.setup().error->toStdString();
    EXPECT_TRUE(model.setup().finished);
    EXPECT_EQ(model.setup().version, QStringLiteral("0.9.0"));
    EXPECT_TRUE(model.setup().approvalNumber.has_value());
    ASSERT_EQ(stand.connectorLinks().linkedDevices().size(), 1);
    const QString deviceId = stand.connectorLinks().linkedDevices().first();
    EXPECT_EQ(model.thisDeviceId(), deviceId);
    EXPECT_TRUE(model.local().installed);
    EXPECT_TRUE(model.local().running);
    EXPECT_EQ(model.notice()->text, QStringLiteral("This Mac is linked to your Tolm account."));

    followRealTime();
    runTask(model.refresh());
    EXPECT_EQ(model.link().kind, LinkState::Kind::connected);
    const QList<PendingDecision> waiting = model.pendingDecisions();
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting.first().deviceId, deviceId);

    DecisionAnswer allow;
    allow.choice = QStringLiteral("allow");
    runTask(model.answer(waiting.first(), allow));
    EXPECT_TRUE(model.pendingDecisions().isEmpty());
    EXPECT_TRUE(model.inboxErrors().isEmpty());
    ASSERT_EQ(stand.macs().answers().size(), 1);
    EXPECT_EQ(stand.macs().answers().first().value("deviceId").toString(), deviceId);

    runTask(model.connector().stop());
    model.rereadLocal();
    EXPECT_FALSE(model.local().running);
}

} // namespace
} // namespace tolm::testing
