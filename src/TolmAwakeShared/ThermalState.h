#pragma once

namespace tolm {

// How hot the machine runs, as the system words it.
enum class ThermalState { nominal, fair, serious, critical };

} // namespace tolm
