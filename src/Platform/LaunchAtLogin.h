#pragma once

namespace tolm {

// Whether the desktop starts the application when the user logs in.
class LaunchAtLogin {
public:
    virtual ~LaunchAtLogin() = default;

    virtual bool isEnabled() const = 0;
    // Throws UserFacingError when the desktop's login items cannot be changed; nothing is retried.
    virtual void set(bool enabled) = 0;
};

} // namespace tolm
