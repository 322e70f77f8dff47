#pragma once

namespace tolm {

// The two looks every named colour has; anything the desktop reports that is not dark counts as light.
enum class Appearance { light, dark };

} // namespace tolm
