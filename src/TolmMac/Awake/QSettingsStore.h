#pragma once

#include "TolmMac/Awake/SettingsStore.h"

#include <QSettings>

#include <memory>

namespace tolm {

// The user defaults in the application's settings file.
class QSettingsStore final : public SettingsStore {
public:
    // The application's own user scope.
    QSettingsStore();
    // A given file, for tools and tests.
    explicit QSettingsStore(const QString& fileName);

    std::optional<QByteArray> data(const QString& key) const override;
    void setData(const QString& key, const QByteArray& value) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace tolm
