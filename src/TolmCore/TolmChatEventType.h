#pragma once

#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

// What one event of a streamed reply says, by its "type". An event of a type this app does not know has
// none and is ignored.
enum class TolmChatEventType {
    start,
    status,
    delta,
    sources,
    connectionCards,
    memoryApproval,
    actions,
    website,
    answerActions,
    error,
    done
};

template <> struct RawValueTable<TolmChatEventType> {
    static constexpr std::array cases{
        std::pair{TolmChatEventType::start, QLatin1String("start")},
        std::pair{TolmChatEventType::status, QLatin1String("status")},
        std::pair{TolmChatEventType::delta, QLatin1String("delta")},
        std::pair{TolmChatEventType::sources, QLatin1String("sources")},
        std::pair{TolmChatEventType::connectionCards, QLatin1String("connection_cards")},
        std::pair{TolmChatEventType::memoryApproval, QLatin1String("memoryApproval")},
        std::pair{TolmChatEventType::actions, QLatin1String("actions")},
        std::pair{TolmChatEventType::website, QLatin1String("website")},
        std::pair{TolmChatEventType::answerActions, QLatin1String("answer_actions")},
        std::pair{TolmChatEventType::error, QLatin1String("error")},
        std::pair{TolmChatEventType::done, QLatin1String("done")},
    };
};

} // namespace tolm
