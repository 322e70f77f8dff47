/*
 * Exports its slots on D-Bus under systemd's name and path, so the code being tested can make
 * ordinary bus calls. Each slot first goes through `record`, which logs the call and may answer it
 * with the configured error. Enabling units also changes the stored state and sends the signal
 * that announces it.
 */
#include "testsupport/Awake/FakeSystemdManager.h"

#include <QDBusObjectPath>

namespace tolm {

namespace {

const QString service = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");

} // namespace

FakeSystemdManager::FakeSystemdManager(QDBusConnection connection)
    : m_connection(std::move(connection)) {}

bool FakeSystemdManager::registerOnBus() {
    // The object goes first, so a client that sees the name appear finds the manager already
    // there; if that fails, the name is not claimed.
    return m_connection.registerObject(managerPath, this, QDBusConnection::ExportAllSlots) &&
           m_connection.registerService(service);
}

void FakeSystemdManager::changeUnitFiles(const QString& state) {
    unitFileState = state;
    m_connection.send(
        QDBusMessage::createSignal(managerPath, managerInterface, QStringLiteral("UnitFilesChanged")));
}

QStringList FakeSystemdManager::methods() const {
    QStringList names;
    for (const Call& call : calls) {
        names.append(call.method);
    }
    return names;
}

bool FakeSystemdManager::record(const QString& method, const QVariantList& arguments) {
    // `message()` is valid only while a D-Bus call is being handled, so the slots must be reached
    // over the bus and not called directly.
    calls.append(Call{method, arguments, message().isInteractiveAuthorizationAllowed()});
    if (method == failingMethod) {
        // Sending an error reply makes Qt skip the normal one, so whatever the slot returns
        // afterwards is not sent. That is why some slots can ignore the result of `record`.
        sendErrorReply(failureName, failureMessage);
        return false;
    }
    return true;
}

QString FakeSystemdManager::GetUnitFileState(const QString& unit) {
    if (!record(QStringLiteral("GetUnitFileState"), {unit})) {
        return {};
    }
    // An empty state plays a missing unit file, so the caller gets an error and not an empty
    // string.
    if (unitFileState.isEmpty()) {
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"),
                       QStringLiteral("No such file or directory"));
    }
    return unitFileState;
}

void FakeSystemdManager::Subscribe() {
    record(QStringLiteral("Subscribe"), {});
}

bool FakeSystemdManager::EnableUnitFiles(const QStringList& units, bool runtime, bool force) {
    if (!record(QStringLiteral("EnableUnitFiles"), {units, runtime, force})) {
        return false;
    }
    // The signal is sent from inside the call, ahead of the method's own reply.
    changeUnitFiles(QStringLiteral("enabled"));
    return false;
}

void FakeSystemdManager::Reload() {
    record(QStringLiteral("Reload"), {});
}

QDBusObjectPath FakeSystemdManager::StartUnit(const QString& unit, const QString& mode) {
    record(QStringLiteral("StartUnit"), {unit, mode});
    return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1"));
}

} // namespace tolm
