#pragma once

#include "Platform/ApplicationLocator.h"

#include <QByteArray>
#include <QStringList>

namespace tolm {

// Looks for "*.app" bundles directly inside the given Applications folders, in order, and reads the
// identifier from each bundle's "Contents/Info.plist" (an XML property list).
class BundleApplicationLocator : public ApplicationLocator {
public:
    explicit BundleApplicationLocator(QStringList folders);
    // The system's Applications folder, then the one in the user's home folder.
    static BundleApplicationLocator forHome(const QString& home);

    std::optional<QString> applicationPath(const QString& bundleIdentifier) const override;

    // The "CFBundleIdentifier" string of the top-level dictionary, or nothing.
    static std::optional<QString> bundleIdentifier(const QByteArray& informationPropertyList);

private:
    QStringList m_folders;
};

} // namespace tolm
