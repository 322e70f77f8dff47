#include "testsupport/Awake/FakeSystemdManager.h"

#include <QDBusObjectPath>
#include <QFileInfo>

namespace tolm {

namespace {

const QString service = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");

} // namespace

PrivateMessageBus::PrivateMessageBus() {
    const QString daemon = QStringLiteral("/usr/bin/dbus-daemon");
    if (!QFileInfo(daemon).isExecutable()) {
        return;
    }
    m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10'000)) {
        return;
    }
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10'000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateMessageBus::~PrivateMessageBus() {
    for (const QString& name : m_names) {
        QDBusConnection::disconnectFromBus(name);
    }
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5'000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5'000);
        }
    }
}

QDBusConnection PrivateMessageBus::connect(const QString& name) {
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

FakeSystemdManager::FakeSystemdManager(QDBusConnection connection)
    : m_connection(std::move(connection)) {}

bool FakeSystemdManager::registerOnBus() {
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
    calls.append(Call{method, arguments, message().isInteractiveAuthorizationAllowed()});
    if (method == failingMethod) {
        sendErrorReply(failureName, failureMessage);
        return false;
    }
    return true;
}

QString FakeSystemdManager::GetUnitFileState(const QString& unit) {
    if (!record(QStringLiteral("GetUnitFileState"), {unit})) {
        return {};
    }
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
