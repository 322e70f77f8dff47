#pragma once

#include "Platform/NotificationSettingsOpener.h"

namespace tolm {

// Counts the requests to open the notification settings and answers each with the configured result.
class RecordingNotificationSettingsOpener : public NotificationSettingsOpener {
public:
    std::optional<QString> open() override {
        ++opened;
        return failure;
    }

    int opened = 0;
    // Every later request fails with this sentence.
    std::optional<QString> failure;
};

} // namespace tolm
