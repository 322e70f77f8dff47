#pragma once

#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

// Where a chat message stands, by the service's "status"; the app writes the same values on the messages
// it keeps while a reply streams. An unknown status reads as none.
enum class TolmChatStatus { pending, streaming, complete, failed, interrupted, error };

template <> struct RawValueTable<TolmChatStatus> {
    static constexpr std::array cases{
        std::pair{TolmChatStatus::pending, QLatin1String("pending")},
        std::pair{TolmChatStatus::streaming, QLatin1String("streaming")},
        std::pair{TolmChatStatus::complete, QLatin1String("complete")},
        std::pair{TolmChatStatus::failed, QLatin1String("failed")},
        std::pair{TolmChatStatus::interrupted, QLatin1String("interrupted")},
        std::pair{TolmChatStatus::error, QLatin1String("error")},
    };
};

} // namespace tolm
