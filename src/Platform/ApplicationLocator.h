#pragma once

#include <QString>

#include <optional>

namespace tolm {

// Finds an installed application by its bundle identifier.
class ApplicationLocator {
public:
    virtual ~ApplicationLocator() = default;

    // The absolute path of the application bundle, or nothing when no such application is installed.
    virtual std::optional<QString> applicationPath(const QString& bundleIdentifier) const = 0;
};

} // namespace tolm
