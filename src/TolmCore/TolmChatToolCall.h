#pragma once

#include "TolmCore/TolmComputerTaskReference.h"

#include <optional>

namespace tolm {

// One tool call of a reply, with the computer task it started. Read tolerantly.
struct TolmChatToolCall {
    QString id;
    std::optional<TolmComputerTaskReference> activity;

    // Throws DecodingError only when the value is not an object.
    static TolmChatToolCall decode(const QJsonValue& value);

    friend bool operator==(const TolmChatToolCall&, const TolmChatToolCall&) = default;
};

} // namespace tolm
