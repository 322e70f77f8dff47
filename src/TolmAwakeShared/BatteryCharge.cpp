#include "TolmAwakeShared/BatteryCharge.h"

#include <cmath>

namespace tolm {

BatteryCharge BatteryCharge::ofCapacity(std::optional<qint64> current, std::optional<qint64> maximum) {
    if (!current || !maximum || *maximum < 1) {
        return unreadableCharge();
    }
    // The quotient first, then the hundredfold, so that 57 of 200 stays just below 28.5.
    return charge(static_cast<qint64>(
        std::round(static_cast<double>(*current) / static_cast<double>(*maximum) * 100.0)));
}

} // namespace tolm
