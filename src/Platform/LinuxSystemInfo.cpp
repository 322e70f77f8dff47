/*
 * Reads the machine name from the kernel and the release number from Qt, and answers false or
 * zeros when either gives nothing usable.
 */
#include "Platform/LinuxSystemInfo.h"

#include <QStringList>
#include <QSysInfo>

#include <cstring>
#include <sys/utsname.h>

namespace tolm {

bool LinuxSystemInfo::isArm64() const {
    utsname name{};
    if (::uname(&name) != 0) {
        return false;
    }
    return std::strcmp(name.machine, "aarch64") == 0 || std::strcmp(name.machine, "arm64") == 0;
}

OperatingSystemVersion LinuxSystemInfo::operatingSystemVersion() const {
    return parseVersion(QSysInfo::productVersion());
}

OperatingSystemVersion LinuxSystemInfo::parseVersion(const QString& text) {
    const QStringList fields = text.split(u'.');
    int numbers[3] = {0, 0, 0};
    for (int index = 0; index < 3 && index < fields.size(); ++index) {
        bool ok = false;
        const int value = fields[index].toInt(&ok);
        // The first bad field ends the parse: "24.04" gives 24.4.0, "12.x.3" gives 12.0.0, and
        // "rolling" or an empty text gives 0.0.0.
        if (!ok || value < 0) {
            break;
        }
        numbers[index] = value;
    }
    return {numbers[0], numbers[1], numbers[2]};
}

} // namespace tolm
