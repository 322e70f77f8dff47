/*
 * Tests the lid and power sources that talk to logind and UPower over D-Bus, first through static
 * functions on plain property maps, then over a private bus. There one connection plays the
 * service and the other is handed to the source under test. Setting a property on the served
 * object notifies nobody; the change signal is sent separately. Signals take effect once the
 * test's thread runs its event loop, so the tests wait for a condition before they check the
 * monitor.
 */
#include "TolmMac/Awake/LidMonitor.h"
#include "TolmMac/Awake/LogindLidSource.h"
#include "TolmMac/Awake/PowerMonitor.h"
#include "TolmMac/Awake/SystemBus.h"
#include "TolmMac/Awake/UPowerPowerSource.h"
#include "testsupport/ManualClock.h"
#include "testsupport/Platform/PrivateMessageBus.h"
#include "testsupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

using namespace tolm;
using tolm::testing::ManualClock;

namespace {

// The plain action decides unless Docked is true, when the docked one does: with suspend and
// ignore set, docked gives false and undocked gives true. An absent action or one that is not text
// gives no answer, which is kept apart from false.
TEST(LogindLidSource, ClosingSuspendsByTheActionThatApplies) {
    struct Row {
        const char* name;
        QVariantMap properties;
        std::optional<bool> expected;
    };
    const QString plain = QStringLiteral("HandleLidSwitch");
    const QString docked = QStringLiteral("HandleLidSwitchDocked");
    const Row rows[] = {
        {"suspend", {{plain, QStringLiteral("suspend")}}, true},
        {"hibernate", {{plain, QStringLiteral("hibernate")}}, true},
        {"ignore", {{plain, QStringLiteral("ignore")}}, false},
        {"lock", {{plain, QStringLiteral("lock")}}, false},
        {"docked uses its own",
         {{QStringLiteral("Docked"), true},
          {plain, QStringLiteral("suspend")},
          {docked, QStringLiteral("ignore")}},
         false},
        {"undocked uses the plain",
         {{QStringLiteral("Docked"), false},
          {plain, QStringLiteral("suspend")},
          {docked, QStringLiteral("ignore")}},
         true},
        {"missing", {}, std::nullopt},
        {"not text", {{plain, 3}}, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LogindLidSource::closingSuspends(row.properties), row.expected) << row.name;
    }
}

// The daemon's map gives the power side, external being the opposite of OnBattery, and the
// device's map gives the charge, with 63.5 rounded to 64. A device that is not present or not of
// the battery type counts as no battery. Without the daemon's answer there is no reading at all,
// even if the device reports 50.
TEST(UPowerPowerSource, ReadsTheDaemonAndItsDisplayDevice) {
    struct Row {
        const char* name;
        QVariantMap daemon;
        QVariantMap device;
        std::optional<PowerSupplyReading> expected;
    };
    const QVariantMap onBattery{{QStringLiteral("OnBattery"), true}};
    const QVariantMap onMains{{QStringLiteral("OnBattery"), false}};
    const auto battery = [](QVariant percentage) {
        QVariantMap device{{QStringLiteral("IsPresent"), true}, {QStringLiteral("Type"), uint(2)}};
        // An invalid variant leaves the key out altogether, which is how the row without a charge
        // gets a battery that is present but unreadable.
        if (percentage.isValid()) {
            device.insert(QStringLiteral("Percentage"), percentage);
        }
        return device;
    };
    const Row rows[] = {
        {"on battery", onBattery, battery(63.5), PowerSupplyReading{BatteryCharge::charge(64), false}},
        {"on mains", onMains, battery(100.0), PowerSupplyReading{BatteryCharge::charge(100), true}},
        {"no charge", onBattery, battery({}), PowerSupplyReading{BatteryCharge::unreadableCharge(), false}},
        {"no battery",
         onMains,
         {{QStringLiteral("IsPresent"), false}, {QStringLiteral("Type"), uint(2)}},
         PowerSupplyReading{BatteryCharge::absent(), true}},
        {"a line power device",
         onMains,
         {{QStringLiteral("IsPresent"), true}, {QStringLiteral("Type"), uint(1)}},
         PowerSupplyReading{BatteryCharge::absent(), true}},
        {"no device", onMains, {}, PowerSupplyReading{BatteryCharge::absent(), true}},
        {"no daemon answer", {}, battery(50.0), std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UPowerPowerSource::reading(row.daemon, row.device), row.expected) << row.name;
    }
}

// Either sign is enough alone, and no connection is tried: the address points nowhere, and the
// socket is an ordinary file at the expected path under the given root.
TEST(SystemBus, FindableByAddressOrSocketOnly) {
    tolm::testing::TemporaryFolder root;
    QProcessEnvironment environment;
    EXPECT_FALSE(SystemBus::findable(environment, root.path()));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nowhere"));
    EXPECT_TRUE(SystemBus::findable(environment, root.path()));
    environment.clear();
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("run/dbus")));
    QFile socket(root.filePath(QStringLiteral("run/dbus/system_bus_socket")));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    EXPECT_TRUE(SystemBus::findable(environment, root.path()));
}

// A service on a private bus answering GetAll for its objects with properties the test sets. It answers on a
// thread of its own, so that the sources' blocking calls from the test's thread are served.
class PropertiesObject final : public QDBusVirtualObject {
public:
    void set(const QString& interface, const QString& name, const QVariant& value) {
        // Tests call this from their own thread while the service thread may be answering, so both
        // sides take the same lock.
        const QMutexLocker lock(&m_mutex);
        m_properties[interface][name] = value;
    }

    QString introspect(const QString&) const override { return {}; }
    // Only GetAll is served, with its first argument naming the interface. Returning false tells
    // Qt that the call was not handled. An interface without properties gets an empty map.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QStringLiteral("org.freedesktop.DBus.Properties") ||
            message.member() != QStringLiteral("GetAll") || message.arguments().isEmpty()) {
            return false;
        }
        const QMutexLocker lock(&m_mutex);
        connection.send(message.createReply(
            QVariant::fromValue(m_properties.value(message.arguments().constFirst().toString()))));
        return true;
    }

private:
    QMutex m_mutex;
    // Keyed by interface name, then by property name, so one object can stand behind several
    // paths.
    QHash<QString, QVariantMap> m_properties;
};

class PrivateBus : public ::testing::Test {
protected:
    // Skipping here still leads to TearDown, with no connections made, which is why that checks
    // the service before using it.
    void SetUp() override {
        bus = std::make_unique<PrivateMessageBus>();
        if (!bus->isRunning()) {
            GTEST_SKIP() << "no dbus-daemon";
        }
        // Connection names are shared by the whole process, so the static counter gives each test
        // a new pair.
        ++connections;
        service =
            std::make_unique<QDBusConnection>(bus->connect(QStringLiteral("service-%1").arg(connections)));
        client =
            std::make_unique<QDBusConnection>(bus->connect(QStringLiteral("client-%1").arg(connections)));
        ASSERT_TRUE(service->isConnected());
        ASSERT_TRUE(client->isConnected());
    }

    // The service thread is stopped first, so no call is being handled while the paths are
    // unregistered, and because a QThread must not be destroyed while running. The bus is shut
    // down last.
    void TearDown() override {
        serviceThread.quit();
        serviceThread.wait();
        if (service) {
            for (const QString& objectPath : paths) {
                service->unregisterObject(objectPath);
            }
        }
        bus.reset();
    }

    void serve(const QString& name, const QStringList& objectPaths) {
        // An object can be pushed to another thread only from the one it lives in, so this comes
        // before any call can reach it. A failed assertion below leaves this helper but not the
        // test that called it.
        object.moveToThread(&serviceThread);
        serviceThread.start();
        ASSERT_TRUE(service->registerService(name));
        for (const QString& objectPath : objectPaths) {
            ASSERT_TRUE(service->registerVirtualObject(objectPath, &object));
        }
        paths = objectPaths;
    }

    // Sends the standard change signal with an empty list of invalidated names. It does not touch
    // the served object, so a test sets the property first, or a source that reads again would
    // find the old value.
    void announce(const QString& objectPath, const QString& interface, const QVariantMap& changed) {
        QDBusMessage signal =
            QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        signal << interface << changed << QStringList();
        service->send(signal);
    }

    // Runs the event loop until the condition holds, for at most a few seconds of real time.
    static bool within(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(5000);
        while (!condition() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // Checked once more after the loop, so that a change delivered by the last round of events
        // still counts.
        return condition();
    }

    static inline int connections = 0;
    std::unique_ptr<PrivateMessageBus> bus;
    QStringList paths;
    QThread serviceThread;
    std::unique_ptr<QDBusConnection> service;
    std::unique_ptr<QDBusConnection> client;
    PropertiesObject object;
    ManualClock clock;
};

TEST_F(PrivateBus, LogindLidIsReadAndFollowedThroughItsSignal) {
    const QString manager = LogindLidSource::interface;
    object.set(manager, QStringLiteral("LidClosed"), false);
    object.set(manager, QStringLiteral("Docked"), false);
    object.set(manager, QStringLiteral("HandleLidSwitch"), QStringLiteral("suspend"));
    serve(LogindLidSource::service, {LogindLidSource::objectPath});
    // The service has to be registered and its properties set by now, since start reads them at
    // once.
    ASSERT_TRUE(SystemBus::serviceRuns(*client, LogindLidSource::service));
    LogindLidSource source(*client);
    LidMonitor monitor(source, clock);
    monitor.start();
    EXPECT_FALSE(monitor.closed());
    EXPECT_TRUE(monitor.lidCausesSleep());
    ASSERT_TRUE(monitor.started());

    object.set(manager, QStringLiteral("LidClosed"), true);
    // Other properties of the manager say nothing about the lid.
    announce(LogindLidSource::objectPath, LogindLidSource::interface, {{QStringLiteral("IdleHint"), true}});
    announce(LogindLidSource::objectPath, LogindLidSource::interface, {{QStringLiteral("LidClosed"), true}});
    // The signal arrives in real time but the debounce runs on the manual clock. A pending timer
    // shows that the signal was received; advancing earlier would have no effect on a timer
    // started later.
    ASSERT_TRUE(within([&] { return clock.pendingTimers() > 0; }));
    clock.advance(LidMonitor::debounceMilliseconds);
    EXPECT_TRUE(monitor.closed());

    // Unwatched, a signal is not even received.
    monitor.setWatched(false);
    object.set(manager, QStringLiteral("LidClosed"), false);
    announce(LogindLidSource::objectPath, LogindLidSource::interface, {{QStringLiteral("LidClosed"), false}});
    // The bus keeps the service's messages in order: once this read is answered the signal has arrived.
    EXPECT_EQ(source.property(LidProperty::closed), false);
    // A signal already delivered to the connection would be handled here and start a timer. The
    // monitor keeps true, its last read, although the source itself now answers false.
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_TRUE(monitor.closed());
}

// The manual clock is never advanced, so the updates come from signals and not from a poll. Charge
// and power supply are announced by different objects, the display device and the daemon, and each
// must be followed.
TEST_F(PrivateBus, UPowerIsReadAndFollowedThroughItsSignals) {
    const QString device = UPowerPowerSource::deviceInterface;
    object.set(UPowerPowerSource::interface, QStringLiteral("OnBattery"), true);
    object.set(device, QStringLiteral("IsPresent"), true);
    object.set(device, QStringLiteral("Type"), uint(2));
    object.set(device, QStringLiteral("Percentage"), 81.0);
    serve(UPowerPowerSource::service, {UPowerPowerSource::objectPath, UPowerPowerSource::displayDevicePath});
    tolm::testing::TemporaryFolder thermal;
    // The thermal folder is empty, so the readings do not depend on the heat of the machine
    // running the test.
    UPowerPowerSource source(*client, clock, thermal.path());
    PowerMonitor monitor(source);
    monitor.start();
    EXPECT_EQ(monitor.batteryPercent(), 81);
    EXPECT_FALSE(monitor.onExternalPower());

    object.set(device, QStringLiteral("Percentage"), 80.0);
    announce(UPowerPowerSource::displayDevicePath, UPowerPowerSource::deviceInterface,
             {{QStringLiteral("Percentage"), 80.0}});
    EXPECT_TRUE(within([&] { return monitor.batteryPercent() == 80; }));

    object.set(UPowerPowerSource::interface, QStringLiteral("OnBattery"), false);
    announce(UPowerPowerSource::objectPath, UPowerPowerSource::interface,
             {{QStringLiteral("OnBattery"), false}});
    EXPECT_TRUE(within([&] { return monitor.onExternalPower(); }));
}

} // namespace
