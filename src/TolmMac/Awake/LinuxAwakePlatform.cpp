/*
 * Builds the Linux objects that an AwakeController works through and hands them out as one bundle.
 * The optional development socket decides both which registry is made and which options the helper
 * connection gets, so the two always refer to the same helper. The lid and power sources take the
 * shared system clock as their timer factory.
 */
#include "TolmMac/Awake/LinuxAwakePlatform.h"

#include "TolmCore/SystemClock.h"
#include "TolmMac/Awake/SocketPathHelperRegistry.h"
#include "TolmMac/Awake/SystemdHelperRegistry.h"

#include <unistd.h>

namespace tolm {

namespace {

std::unique_ptr<HelperRegistry> makeRegistry(const std::optional<QString>& developmentSocket) {
    if (developmentSocket) {
        return std::make_unique<SocketPathHelperRegistry>(*developmentSocket);
    }
    return std::make_unique<SystemdHelperRegistry>([] { return QDBusConnection::systemBus(); });
}

// Without a socket the options keep their defaults. With one, the current uid is added to the
// users already in trustedUsers; it does not replace them.
HelperConnection::Options helperOptions(const std::optional<QString>& developmentSocket) {
    HelperConnection::Options options;
    if (developmentSocket) {
        options.socketPath = *developmentSocket;
        // The development helper runs as this user, not as root.
        options.trustedUsers.insert(static_cast<qint64>(::getuid()));
    }
    return options;
}

} // namespace

// m_helper is built from *m_registry, so m_registry must stay declared before it in the class:
// members are initialized in declaration order, whatever this list says.
LinuxAwakePlatform::LinuxAwakePlatform(std::optional<QString> developmentSocket)
    : m_registry(makeRegistry(developmentSocket))
    , m_helper(*m_registry, SystemClock::shared(), helperOptions(developmentSocket))
    , m_lid(SystemClock::shared())
    , m_power(SystemClock::shared()) {}

AwakeController::Platform LinuxAwakePlatform::platform() {
    return AwakeController::Platform{SystemClock::shared(),
                                     SystemClock::shared(),
                                     m_defaults,
                                     m_helper,
                                     m_lid,
                                     m_power,
                                     m_display,
                                     m_inhibitor};
}

} // namespace tolm
