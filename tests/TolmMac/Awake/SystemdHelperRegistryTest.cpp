/*
 * Checks two helper registries: the systemd one talks to a fake manager over a private message
 * bus, and the socket-path one looks at real files in a temporary folder. The fake and the
 * registry join the same bus under separate names, so replies and change signals come back through
 * the event loop, and the tests must run a task or wait before they look. The fake records the
 * calls it receives, and the tests read that record for order, arguments and steps that were left
 * out.
 */
#include "TolmMac/Awake/SystemdHelperRegistry.h"

#include "TolmCore/Error.h"
#include "TolmMac/Awake/SocketPathHelperRegistry.h"
#include "testsupport/Awake/FakeSystemdManager.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QLocalServer>

#include <gtest/gtest.h>
#include <memory>

using namespace tolm;
using tolm::testing::runTask;
using tolm::testing::waitUntil;

namespace {

using Status = HelperRegistry::Status;

// The registries report their status as a plain number, so expected enum values are converted
// before the comparison.
int value(Status status) {
    return static_cast<int>(status);
}

// The second row ends in a line break, so the text has to be trimmed before it is matched. An
// unknown word and an empty text both count as not found rather than as not registered.
TEST(SystemdHelperRegistryStates, UnitFileStatesMapToStatuses) {
    const QList<std::pair<QString, Status>> rows{{"enabled", Status::enabled},
                                                 {"enabled-runtime\n", Status::enabled},
                                                 {"disabled", Status::notRegistered},
                                                 {"static", Status::notRegistered},
                                                 {"linked", Status::notRegistered},
                                                 {"masked", Status::requiresApproval},
                                                 {"masked-runtime", Status::requiresApproval},
                                                 {"not-found", Status::notFound},
                                                 {"bad", Status::notFound},
                                                 {"", Status::notFound}};
    for (const auto& [text, expected] : rows) {
        EXPECT_EQ(SystemdHelperRegistry::statusFromUnitFileState(text), value(expected))
            << text.toStdString();
    }
}

// Characters other than letters and digits become an underscore and their hex code: "-" is 2d, "."
// is 2e and "_" itself is 5f. A digit is escaped only at the start, so the leading "2" becomes
// "_32".
TEST(SystemdHelperRegistryStates, UnitPathsAreEscapedAsSystemdDoes) {
    EXPECT_EQ(SystemdHelperRegistry::unitPath("tolm-awake.socket"),
              "/org/freedesktop/systemd1/unit/tolm_2dawake_2esocket");
    EXPECT_EQ(SystemdHelperRegistry::unitPath("2x_y.service"),
              "/org/freedesktop/systemd1/unit/_32x_5fy_2eservice");
}

class SystemdHelperRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here leaves SetUp at once and the test body does not run, so the null manager
        // and registry are not touched.
        if (!bus.isRunning()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        manager = std::make_unique<FakeSystemdManager>(bus.connect(QStringLiteral("systemd")));
        ASSERT_TRUE(manager->registerOnBus());
        SystemdHelperRegistry::Options options;
        options.installMarker = folder.write("TolmMac.settings.json", "{}");
        // The connection is handed over as a function and not made here, which lets a test count
        // when the registry first asks for it.
        registry = std::make_unique<SystemdHelperRegistry>(
            [this] {
                ++busConnections;
                return bus.connect(QStringLiteral("application"));
            },
            options);
    }

    // The first read makes the registry start using the bus, the refresh waits for a real answer,
    // and the second read returns that answer instead of the starting value.
    int settledStatus() {
        registry->status();
        runTask(registry->refresh());
        return registry->status();
    }
    // The calls a registration made, without the reads its change signals set off.
    QList<FakeSystemdManager::Call> registrationCalls() const {
        QList<FakeSystemdManager::Call> found;
        for (const auto& call : manager->calls) {
            if (call.method != "GetUnitFileState") {
                found.append(call);
            }
        }
        return found;
    }

    tolm::testing::TemporaryFolder folder;
    PrivateMessageBus bus;
    std::unique_ptr<FakeSystemdManager> manager;
    std::unique_ptr<SystemdHelperRegistry> registry;
    int busConnections = 0;
};

// The first status is given before the bus has replied, so it is only a starting value; known()
// turns true once a reply is in. The last recorded call shows that the socket unit is the one
// asked about.
TEST_F(SystemdHelperRegistryTest, AsksTheBusOnlyOnFirstUseAndAnswersAtOnce) {
    EXPECT_EQ(busConnections, 0);
    EXPECT_TRUE(registry->runsFromInstalledCopy());
    EXPECT_EQ(registry->status(), value(Status::notRegistered));
    EXPECT_EQ(busConnections, 1);
    ASSERT_TRUE(waitUntil([&] { return registry->known(); }));
    EXPECT_TRUE(manager->methods().contains("Subscribe"));
    EXPECT_EQ(manager->calls.last().arguments, QVariantList{"tolm-awake.socket"});
}

TEST_F(SystemdHelperRegistryTest, ReadsTheSocketUnitsStateAndAMissingUnitAsNotFound) {
    const QList<std::pair<QString, Status>> rows{{"enabled", Status::enabled},
                                                 {"disabled", Status::notRegistered},
                                                 {"masked", Status::requiresApproval},
                                                 {"", Status::notFound}};
    for (const auto& [state, expected] : rows) {
        manager->unitFileState = state;
        runTask(registry->refresh());
        EXPECT_EQ(registry->status(), value(expected)) << state.toStdString();
    }
}

// Fifty reads must add no calls, because status() answers from what is already held. Events are
// processed before counting so that a call already on its way would still show up. After that,
// only the change signals move the status.
TEST_F(SystemdHelperRegistryTest, FollowsChangeSignalsAndIsQuietWhileNothingChanges) {
    EXPECT_EQ(settledStatus(), value(Status::notRegistered));
    const qsizetype calls = manager->calls.size();
    for (int read = 0; read < 50; ++read) {
        registry->status();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(manager->calls.size(), calls);

    manager->changeUnitFiles(QStringLiteral("enabled"));
    EXPECT_TRUE(waitUntil([&] { return registry->status() == value(Status::enabled); }));
    manager->changeUnitFiles(QStringLiteral("disabled"));
    EXPECT_TRUE(waitUntil([&] { return registry->status() == value(Status::notRegistered); }));
}

// An error reply differs from a missing unit: access denied says nothing about the unit, so the
// status stays enabled instead of falling to not found.
TEST_F(SystemdHelperRegistryTest, AFailedReadKeepsTheLastAnswer) {
    manager->unitFileState = QStringLiteral("enabled");
    EXPECT_EQ(settledStatus(), value(Status::enabled));
    manager->failingMethod = QStringLiteral("GetUnitFileState");
    manager->failureName = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
    runTask(registry->refresh());
    EXPECT_EQ(registry->status(), value(Status::enabled));
}

// The order matters: the unit files are enabled, systemd reloads them, and only then is the socket
// started. The two false arguments ask for a lasting change that does not replace conflicting
// links. The interactive flag on the calls lets PolicyKit ask the user for permission.
TEST_F(SystemdHelperRegistryTest, RegisteringEnablesReloadsAndStartsWithThePolicyKitAsking) {
    EXPECT_EQ(settledStatus(), value(Status::notRegistered));
    manager->calls.clear();
    runTask(registry->registerService());
    EXPECT_EQ(registry->status(), value(Status::enabled));
    const auto calls = registrationCalls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].method, "EnableUnitFiles");
    EXPECT_EQ(calls[0].arguments,
              (QVariantList{QStringList{"tolm-awake.socket", "tolm-awake.service"}, false, false}));
    EXPECT_EQ(calls[1].method, "Reload");
    EXPECT_EQ(calls[2].method, "StartUnit");
    EXPECT_EQ(calls[2].arguments, (QVariantList{"tolm-awake.socket", "replace"}));
    for (const auto& call : calls) {
        EXPECT_TRUE(call.interactive) << call.method.toStdString();
    }
}

// When enabling is refused, no reload or start may follow, so exactly one call is left once state
// reads are filtered out.
TEST_F(SystemdHelperRegistryTest, ARefusedRegistrationThrowsSystemdsReasonAndGoesNoFurther) {
    EXPECT_EQ(settledStatus(), value(Status::notRegistered));
    manager->calls.clear();
    manager->failingMethod = QStringLiteral("EnableUnitFiles");
    try {
        runTask(registry->registerService());
        FAIL() << "registering should fail";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Interactive authentication required.");
    }
    ASSERT_EQ(registrationCalls().size(), 1);
    EXPECT_EQ(registrationCalls().first().method, "EnableUnitFiles");
    EXPECT_EQ(registry->status(), value(Status::notRegistered));
}

// Registration here means that something listens at the path. Registering installs nothing: it
// throws while nobody listens and succeeds once the server does. An ordinary file at the path does
// not count.
TEST(SocketPathHelperRegistry, RegisteredWhileItsSocketListens) {
    tolm::testing::TemporaryFolder folder;
    const QString path = folder.filePath("helper.sock");
    SocketPathHelperRegistry registry(path);
    EXPECT_TRUE(registry.runsFromInstalledCopy());
    EXPECT_EQ(registry.status(), value(Status::notRegistered));
    EXPECT_THROW(runTask(registry.registerService()), Error);
    folder.write("plain", "not a socket");
    EXPECT_EQ(SocketPathHelperRegistry(folder.filePath("plain")).status(), value(Status::notRegistered));

    QLocalServer server;
    ASSERT_TRUE(server.listen(path));
    EXPECT_EQ(registry.status(), value(Status::enabled));
    EXPECT_NO_THROW(runTask(registry.registerService()));
}

} // namespace
