#include "TolmMac/Awake/LinuxAwakePlatform.h"

#include "TolmCore/SystemClock.h"

namespace tolm {

LinuxAwakePlatform::LinuxAwakePlatform()
    : LinuxAwakePlatform(HelperConnection::Options{}) {}

LinuxAwakePlatform::LinuxAwakePlatform(HelperConnection::Options helperOptions)
    : m_helper(m_registry, SystemClock::shared(), std::move(helperOptions))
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
