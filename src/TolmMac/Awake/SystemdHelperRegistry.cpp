/*
 * Keeps a cached status of the helper's socket unit, read from systemd over D-Bus. The first
 * status() call subscribes to systemd's change signals and starts an asynchronous refresh(), but
 * returns at once with what is cached; later signals start further refreshes. A refresh turns the
 * reply to GetUnitFileState into a status value, and a counter lets only the newest read store its
 * answer. registerService() sends the enabling calls one after another, then refreshes before it
 * reports a failure.
 */
#include "TolmMac/Awake/SystemdHelperRegistry.h"

#include "TolmCore/Error.h"
#include "TolmMac/Support/Bundle.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/Support/Log.h"

#include <QDBusPendingCall>
#include <QFileInfo>
#include <QPointer>
#include <qcoro/qcorodbuspendingcall.h>

namespace tolm {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString unitInterface = QStringLiteral("org.freedesktop.systemd1.Unit");

// Errors that say the unit, or systemd itself, is not there to be asked.
bool meansMissing(const QString& errorName) {
    // In refresh() these errors set the status to notFound, while others, such as a timeout, leave
    // the cached status as it was.
    return errorName == u"org.freedesktop.DBus.Error.FileNotFound" ||
           errorName == u"org.freedesktop.systemd1.NoSuchUnit" ||
           errorName == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
           errorName == u"org.freedesktop.DBus.Error.Disconnected";
}

QString describe(const QDBusMessage& reply) {
    const QString text = reply.errorMessage().trimmed();
    // A D-Bus error may carry no text; its name then stands in, so the log line and the thrown
    // Error still say something.
    return text.isEmpty() ? reply.errorName() : text;
}

// Kept out of the coroutines: this compiler cannot build the log macros inside one.
void logUnreadableRegistration(const QDBusMessage& reply) {
    qCWarning(Log::awake(), "could not read the helper's registration: %s", qUtf8Printable(describe(reply)));
}

} // namespace

SystemdHelperRegistry::SystemdHelperRegistry(std::function<QDBusConnection()> bus, QObject* parent)
    : SystemdHelperRegistry(std::move(bus), Options{}, parent) {}

SystemdHelperRegistry::SystemdHelperRegistry(std::function<QDBusConnection()> bus, Options options,
                                             QObject* parent)
    : QObject(parent)
    , m_busFactory(std::move(bus))
    , m_options(std::move(options)) {
    if (m_options.installMarker.isEmpty()) {
        m_options.installMarker = Bundle::settingsFilePath();
    }
}

bool SystemdHelperRegistry::runsFromInstalledCopy() {
    return QFileInfo(m_options.installMarker).isFile();
}

int SystemdHelperRegistry::statusFromUnitFileState(const QString& state) {
    const QString value = state.trimmed();
    // The "-runtime" states last only until the next boot, but count the same while they hold.
    if (value == u"enabled" || value == u"enabled-runtime") {
        return static_cast<int>(Status::enabled);
    }
    // Installed, but an administrator has forbidden it to run: it must be allowed before it can be enabled.
    if (value == u"masked" || value == u"masked-runtime") {
        return static_cast<int>(Status::requiresApproval);
    }
    // refresh() passes an empty string when the reply carries no argument, which ends up here too.
    if (value.isEmpty() || value == u"not-found" || value == u"bad") {
        return static_cast<int>(Status::notFound);
    }
    // What remains, such as "disabled", is a unit that systemd knows but that is not enabled.
    return static_cast<int>(Status::notRegistered);
}

QString SystemdHelperRegistry::unitPath(const QString& unitName) {
    // systemd's bus path escaping: every byte but ASCII letters and digits (and a digit at the start)
    // becomes "_" and two lower-case hexadecimal digits.
    QString path = managerPath + QStringLiteral("/unit/");
    const QByteArray bytes = unitName.toUtf8();
    // For example, "tolm-awake.socket" becomes "tolm_2dawake_2esocket", and a leading "1" becomes
    // "_31". The signal match in subscribe() depends on this exact path.
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        const auto byte = static_cast<unsigned char>(bytes[index]);
        const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        const bool digit = byte >= '0' && byte <= '9';
        if (letter || (digit && index > 0)) {
            path.append(QChar(byte));
        } else {
            path.append(QStringLiteral("_%1").arg(byte, 2, 16, QLatin1Char('0')));
        }
    }
    return path;
}

QDBusConnection& SystemdHelperRegistry::bus() {
    // The factory runs once; the signal matches and the calls then share the one connection.
    if (!m_bus) {
        m_bus = m_busFactory();
    }
    return *m_bus;
}

int SystemdHelperRegistry::status() {
    if (!m_subscribed) {
        subscribe();
        runDetached(this, [this] { return refresh(); });
    }
    // Until the first reply arrives this says notRegistered; known() tells that apart from a real
    // answer.
    return m_status.value_or(static_cast<int>(Status::notRegistered));
}

void SystemdHelperRegistry::subscribe() {
    if (m_subscribed) {
        return;
    }
    m_subscribed = true;
    QDBusConnection& connection = bus();
    // Both signal matches are in place before Subscribe is sent, so a change announced after it
    // finds its handler.
    connection.connect(service, managerPath, managerInterface, QStringLiteral("UnitFilesChanged"), this,
                       SLOT(unitFilesChanged()));
    connection.connect(service, unitPath(m_options.socketUnit), propertiesInterface,
                       QStringLiteral("PropertiesChanged"), this,
                       SLOT(unitPropertiesChanged(QString, QVariantMap, QStringList)));
    // systemd announces changes only while some client has subscribed.
    connection.asyncCall(managerCall(QStringLiteral("Subscribe"), {}), m_options.callTimeoutMilliseconds);
}

void SystemdHelperRegistry::unitFilesChanged() {
    runDetached(this, [this] { return refresh(); });
}

void SystemdHelperRegistry::unitPropertiesChanged(const QString& interface, const QVariantMap&,
                                                  const QStringList&) {
    // The socket unit's object also reports changes of its other interfaces, which say nothing
    // about the unit file and would cost a needless read.
    if (interface == unitInterface) {
        runDetached(this, [this] { return refresh(); });
    }
}

QDBusMessage SystemdHelperRegistry::managerCall(const QString& method, const QVariantList& arguments) const {
    QDBusMessage message = QDBusMessage::createMethodCall(service, managerPath, managerInterface, method);
    message.setArguments(arguments);
    return message;
}

QCoro::Task<QDBusMessage> SystemdHelperRegistry::call(QDBusMessage message, int timeoutMilliseconds) {
    // An error or a timeout comes back as a message whose type is not ReplyMessage, so callers
    // must check the type before they use the arguments.
    QDBusPendingCall pending = bus().asyncCall(message, timeoutMilliseconds);
    co_await pending;
    co_return pending.reply();
}

QCoro::Task<> SystemdHelperRegistry::refresh() {
    subscribe();
    QPointer<SystemdHelperRegistry> self(this);
    // Numbers the reads: if read 2 starts while read 1 still waits, m_reads is 2 when the first
    // reply arrives, and that reply is dropped.
    const quint64 read = ++m_reads;
    const QDBusMessage question = managerCall(QStringLiteral("GetUnitFileState"), {m_options.socketUnit});
    const QDBusMessage reply = co_await call(question, m_options.callTimeoutMilliseconds);
    // A read that was overtaken by a later one leaves the answer to that one.
    if (!self || read != m_reads) {
        co_return;
    }
    if (reply.type() == QDBusMessage::ReplyMessage) {
        m_status = statusFromUnitFileState(reply.arguments().value(0).toString());
    } else if (meansMissing(reply.errorName())) {
        m_status = static_cast<int>(Status::notFound);
    } else {
        // A slow or refusing service manager never makes a running helper look missing.
        logUnreadableRegistration(reply);
    }
}

QList<QDBusMessage> SystemdHelperRegistry::registrationSteps() const {
    // The order matters: enabling creates the links, Reload makes systemd read them, and only then
    // is the socket started. The two false arguments ask for an enablement that survives a reboot
    // and does not replace conflicting links.
    return {
        managerCall(QStringLiteral("EnableUnitFiles"),
                    {QStringList{m_options.socketUnit, m_options.serviceUnit}, false, false}),
        managerCall(QStringLiteral("Reload"), {}),
        managerCall(QStringLiteral("StartUnit"), {m_options.socketUnit, QStringLiteral("replace")}),
    };
}

QCoro::Task<> SystemdHelperRegistry::registerService() {
    subscribe();
    QPointer<SystemdHelperRegistry> self(this);
    const QList<QDBusMessage> steps = registrationSteps();
    // Held back instead of thrown at once, so that the status is read again first; some steps may
    // have taken effect before one failed.
    std::optional<QString> failure;
    for (QDBusMessage step : steps) {
        // The policy kit decides, and may ask the user at the desktop for an administrator's password.
        step.setInteractiveAuthorizationAllowed(true);
        const QDBusMessage reply = co_await call(step, m_options.authorizationTimeoutMilliseconds);
        // The wait can last minutes while a password is asked for, and the object may be destroyed
        // meanwhile.
        if (!self) {
            co_return;
        }
        if (reply.type() != QDBusMessage::ReplyMessage) {
            failure = describe(reply);
            // Later steps build on earlier ones: when enabling fails, neither Reload nor StartUnit
            // is sent.
            break;
        }
    }
    co_await refresh();
    // Only the local failure is read after the last wait, so this holds even if the object has
    // gone.
    if (failure) {
        throw Error(*failure);
    }
}

} // namespace tolm
