/*
 * Gives the application tests a complete model whose surroundings are under the test's control.
 * The fixture owns a local service on loopback, a virtual clock, a temporary home folder and a
 * fake for each platform layer; services() wires them together and build() makes a model from
 * them. Tests prepare the fakes, build, run a flow and then read both the model and the fakes.
 * Building again in the same test acts as a new launch over the same stored data.
 */
#pragma once

#include "TolmCore/QuibRunPreference.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/PreferencesStore.h"
#include "TolmMac/Support/HttpTransport.h"
#include "devservice/DevService.h"
#include "testsupport/Auth/FakeWebAuthSession.h"
#include "testsupport/Auth/MemorySessionStore.h"
#include "testsupport/Awake/FakeDisplayControl.h"
#include "testsupport/Awake/FakeHelperConnection.h"
#include "testsupport/Awake/FakeLidSource.h"
#include "testsupport/Awake/FakePowerSource.h"
#include "testsupport/Awake/FakeSleepInhibitor.h"
#include "testsupport/Backend/FakeWebSocketTransport.h"
#include "testsupport/ManualClock.h"
#include "testsupport/Platform/FakeApplicationLocator.h"
#include "testsupport/Platform/FakeLaunchAtLogin.h"
#include "testsupport/Platform/FakeSystemInfo.h"
#include "testsupport/Platform/RecordingNotificationSettingsOpener.h"
#include "testsupport/Platform/RecordingNotifier.h"
#include "testsupport/Platform/RecordingTerminalOpener.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QHash>
#include <QImage>

#include <gtest/gtest.h>
#include <memory>

// Lives in the global namespace because gtest looks for it where QString is declared. Without it,
// a failed comparison would show the text as a list of separate characters.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tolm::testing {

// The service is told to expect this key and the environment sends it, so both sides must use the
// same constant.
inline const QString appStandInKey = QStringLiteral("test-anon-key");

// The application model over the local stand-in on loopback, virtual time and fakes of every platform layer,
// in a temporary home folder.
class AppModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The assertion ends SetUp, and gtest then skips the test body. The service has to be
        // running before environment() asks for its origin.
        ASSERT_TRUE(stand.start());
        stand.auth().setApiKey(appStandInKey);
    }

    // The API, the sign-in service and the website all share the local origin, so a single request
    // log shows the traffic of all three.
    AppEnvironment environment() const {
        AppEnvironment environment;
        environment.kind = AppEnvironment::Kind::development;
        environment.apiBaseURL = stand.origin();
        environment.supabaseURL = stand.origin();
        environment.supabaseKey = appStandInKey;
        environment.websiteURL = stand.origin();
        environment.oauthCallbackScheme = QStringLiteral("tolm");
        environment.oauthRedirect = QStringLiteral("tolm://auth-callback");
        environment.developmentConnectorReleaseKey = developmentReleaseKey;
        return environment;
    }

    // Lists references to the fixture's own members next to values made on the spot. Tests rely on
    // this: a second model finds the session that the first one left in the keychain.
    AppServices services() {
        return AppServices{
            .environment = environment(),
            .home = home.path(),
            .shortVersion = QStringLiteral("1.2.0"),
            .environmentVariable = [this](const QString& name) -> std::optional<QString> {
                // Looked up when the model asks, so a test may change the variables after build().
                // A missing name gives nullopt, which differs from a variable set to empty text.
                const auto found = variables.constFind(name);
                return found == variables.constEnd() ? std::nullopt : std::optional<QString>(*found);
            },
            .clock = clock,
            .timers = clock,
            .transport = transport,
            .preferences = preferences,
            .keychain = keychain,
            .webAuthSessions =
                [this] {
                    // Each browser sign-in gets a new session object that takes over the behaviour
                    // set at that moment, so a test can let one sign-in be cancelled and the next
                    // one fail.
                    auto session = std::make_shared<FakeWebAuthSession>(transport);
                    session->setBehaviour(webBehaviour);
                    return session;
                },
            .sockets = sockets.factory(),
            .loadImage = [](QUrl) -> QCoro::Task<QImage> { co_return QImage(); },
            .awake =
                AwakeController::Platform{clock, clock, preferences, helper, lid, power, display, inhibitor},
            .applications = applications,
            .system = system,
            .connector = connectorSettings,
            .notifier = notifier,
            .launchAtLogin = launchAtLogin,
            .applicationActive = [this] { return applicationActive; },
            .terminal = terminal,
            .notificationSettings = notificationSettings,
            .connectorService = connectorService,
        };
    }

    // The new model is made before the old one is destroyed, so both exist for a moment.
    // References returned by an earlier call are dead afterwards.
    AppModel& build() {
        model = std::make_unique<AppModel>(services());
        return *model;
    }

    // Signs a user in at the stand-in and returns it.
    AuthUser signInAtStandIn(const QString& email = QStringLiteral("ada@example.com")) {
        // Needs a model, so call build() first. It goes through the authentication service
        // directly and not through the account flow; a test that has not called start() sets the
        // model's account itself.
        runTask(model->auth().sendEmailCode(email));
        // The code exists only once the request above has finished, and it is dereferenced without
        // a check.
        return runTask(model->auth().verifyEmailCode(email, *stand.auth().lastCode(email)));
    }

    QString quibRunFile() const { return QuibRunPreference::file(home.path()); }

    // Declared before the service and the transport, which are constructed with it. Members are
    // built in this order and destroyed in reverse.
    ManualClock clock;
    devservice::DevService stand{clock};
    HttpTransport transport{clock};
    TemporaryFolder home;
    QHash<QString, QString> variables;
    PreferencesStore preferences;
    MemorySessionStore keychain;
    FakeWebSocketNetwork sockets;
    FakeHelperConnection helper;
    FakeLidSource lid;
    FakePowerSource power;
    FakeDisplayControl display;
    FakeSleepInhibitor inhibitor;
    FakeApplicationLocator applications;
    FakeSystemInfo system;
    RecordingNotifier notifier;
    FakeLaunchAtLogin launchAtLogin;
    // Read through a callback on each question, so a test can send the application to the
    // background while the model is running.
    bool applicationActive = true;
    RecordingTerminalOpener terminal;
    RecordingNotificationSettingsOpener notificationSettings;
    std::function<std::unique_ptr<ConnectorServing>(const ConnectorPaths&)> connectorService;
    // The real connector service's settings, when no fake replaces it.
    ConnectorService::Settings connectorSettings;
    // Handed over by environment(), so it has to be set before build().
    std::optional<QString> developmentReleaseKey;
    FakeWebAuthSession::Behaviour webBehaviour = FakeWebAuthSession::Behaviour::followRedirect;
    // Declared last so that it is destroyed first, while the fakes it works with still exist.
    std::unique_ptr<AppModel> model;
};

} // namespace tolm::testing
