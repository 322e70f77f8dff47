/*
 * Looks up application paths in a map that the test fills at construction or through install().
 */
#pragma once

#include "Platform/ApplicationLocator.h"

#include <QMap>

namespace tolm {

// Answers from a fixed map of bundle identifiers to application paths.
class FakeApplicationLocator : public ApplicationLocator {
public:
    FakeApplicationLocator() = default;
    explicit FakeApplicationLocator(QMap<QString, QString> applications)
        : m_applications(std::move(applications)) {}

    void install(const QString& bundleIdentifier, const QString& path) {
        // Installing the same identifier again replaces its path.
        m_applications[bundleIdentifier] = path;
    }

    std::optional<QString> applicationPath(const QString& bundleIdentifier) const override {
        const auto found = m_applications.constFind(bundleIdentifier);
        // Searching by iterator keeps an unknown identifier, answered with nullopt, apart from one
        // stored with an empty path.
        if (found == m_applications.constEnd()) {
            return std::nullopt;
        }
        return *found;
    }

private:
    QMap<QString, QString> m_applications;
};

} // namespace tolm
