#pragma once

#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

// Who wrote a chat message, by the service's "role". A message with a role this app does not know has
// none and is shown as the service's.
enum class TolmChatRole { user, assistant };

template <> struct RawValueTable<TolmChatRole> {
    static constexpr std::array cases{
        std::pair{TolmChatRole::user, QLatin1String("user")},
        std::pair{TolmChatRole::assistant, QLatin1String("assistant")},
    };
};

} // namespace tolm
