#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolm {

// The "error" object of a failed service reply.
struct BackendErrorBody {
    std::optional<QString> code;
    std::optional<QString> message;

    // Nothing unless the body is a JSON object whose "error" is an object.
    static std::optional<BackendErrorBody> decode(const QByteArray& body);

    friend bool operator==(const BackendErrorBody&, const BackendErrorBody&) = default;
};

} // namespace tolm
