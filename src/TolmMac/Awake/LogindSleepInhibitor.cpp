/*
 * Asks the login manager for an idle inhibitor and wraps the file descriptor it returns in a
 * token, so that destroying the token releases the inhibitor. When the bus or the call fails, the
 * caller gets an empty token instead: the pointer is never null, and it does not show whether idle
 * sleep is really held off.
 */
#include "TolmMac/Awake/LogindSleepInhibitor.h"

#include "TolmMac/Support/Log.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

namespace tolm {

namespace {

class DescriptorToken final : public SleepInhibitor::Token {
public:
    explicit DescriptorToken(QDBusUnixFileDescriptor descriptor)
        : m_descriptor(std::move(descriptor)) {}

private:
    // The inhibitor ends when the last copy of the descriptor is closed.
    QDBusUnixFileDescriptor m_descriptor;
};

class EmptyToken final : public SleepInhibitor::Token {};

} // namespace

std::unique_ptr<SleepInhibitor::Token> LogindSleepInhibitor::begin(const QString& reason) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return std::make_unique<EmptyToken>();
    }
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    // The Inhibit call below blocks the calling thread; this limits its wait to 5 seconds.
    manager.setTimeout(5000);
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("idle"), QStringLiteral("Tolm"), reason,
                     QStringLiteral("block"));
    // Not valid means either a D-Bus error or a reply that holds no file descriptor.
    if (!reply.isValid()) {
        qCInfo(Log::awake(), "idle inhibitor unavailable: %s", qUtf8Printable(reply.error().message()));
        return std::make_unique<EmptyToken>();
    }
    // The token keeps its own copy of the descriptor, so the inhibitor outlasts the local reply.
    return std::make_unique<DescriptorToken>(reply.value());
}

} // namespace tolm
