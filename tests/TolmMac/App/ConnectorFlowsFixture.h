#pragma once

#include "AppModelFixture.h"
#include "TolmMac/App/ConnectorSetupFlow.h"
#include "testsupport/App/ModelStateWriter.h"
#include "testsupport/Connector/FakeConnectorService.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolm::testing {

inline const QString thisMacId = QStringLiteral("mac-this");

// The model signed in at the stand-in, over a fake connector service whose files live in the test's home.
class ConnectorFlowsFixture : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        connectorService = [this](const ConnectorPaths& paths) {
            auto made = std::make_unique<FakeConnectorService>(paths);
            fake = made.get();
            return made;
        };
    }

    AppModel& signedIn() {
        build();
        user = signInAtStandIn();
        testing::ModelStateWriter(*model).setAccount(AccountState::signedIn(user));
        return *model;
    }

    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The connector's runtime and command line, so that it counts as installed.
    void writeInstalled() {
        const ConnectorPaths paths(home.path());
        write(paths.node(), "#!/bin/sh\n");
        write(paths.cli(), "");
    }

    void writeConfig(const QString& deviceId = thisMacId,
                     std::optional<QString> approvalCode = std::nullopt) {
        QJsonObject config{{"version", 1},
                           {"baseURL", stand.origin().toString()},
                           {"credentials", QJsonObject{{"deviceId", deviceId}}}};
        if (approvalCode) {
            config.insert("approval", QJsonObject{{"code", *approvalCode}});
        }
        write(ConnectorPaths(home.path()).config(), QJsonDocument(config).toJson());
    }

    // The service's view of this Mac for the signed-in user.
    MacDevice& standInDevice(bool pending = false, std::optional<QString> code = std::nullopt) {
        MacSnapshot& macs = stand.macs().account(user.id).macs;
        MacDevice device;
        device.id = thisMacId;
        device.name = QStringLiteral("Studio");
        device.pendingApproval = pending;
        device.approvalCode = code;
        macs.devices = {device};
        return macs.devices.first();
    }

    int snapshotRequests() const {
        return int(stand.receivedRequests(QStringLiteral("/v1/mac/sessions")).size());
    }

    // Lets the short pauses of the model's flows pass, one at a time, while `busy` holds. Request
    // time-outs are far longer and never fire here.
    template <typename Busy> void runTimersWhile(Busy busy, int steps = 60, int waitMilliseconds = 3000) {
        const auto pausing = [&] {
            const qint64 next = clock.nextTimerIn();
            return next >= 0 && next <= pauseLimitMilliseconds;
        };
        for (int step = 0; step < steps && busy(); ++step) {
            if (waitUntil([&] { return !busy() || pausing(); }, waitMilliseconds) && pausing()) {
                clock.advance(clock.nextTimerIn());
            }
        }
    }
    static constexpr qint64 pauseLimitMilliseconds = 2'000;

    // Runs a task to its end, letting its short pauses pass.
    void runWithPauses(QCoro::Task<> task) {
        bool done = false;
        const auto driverCall = [&]() -> QCoro::Task<> {
            co_await std::move(task);
            done = true;
        };
        auto driver = driverCall();
        runTimersWhile([&] { return !done; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    FakeConnectorService* fake = nullptr;
    AuthUser user;
};

} // namespace tolm::testing
