#pragma once

#include <QString>

#include <optional>

namespace tolm {

// Opens the desktop's own settings for notifications, where the person allows or silences this application.
class NotificationSettingsOpener {
public:
    virtual ~NotificationSettingsOpener() = default;

    // Returns without waiting for the settings window: nothing once it was asked to open, else a sentence
    // saying where to go instead.
    virtual std::optional<QString> open() = 0;
};

} // namespace tolm
