#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolm {

// The user defaults: data values under keys, kept across launches.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<QByteArray> data(const QString& key) const = 0;
    virtual void setData(const QString& key, const QByteArray& value) = 0;
};

} // namespace tolm
