#pragma once

#include <QString>

namespace tolm {

// What the toast shows; the application model's notice carries the same three fields and owns the real type.
struct ToastNotice {
    enum class Tone { info, success, warning };

    QString id;
    Tone tone = Tone::info;
    QString text;

    friend bool operator==(const ToastNotice&, const ToastNotice&) = default;
};

} // namespace tolm
