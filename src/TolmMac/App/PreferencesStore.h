#pragma once

#include "TolmMac/Awake/SettingsStore.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace tolm {

// The user defaults: values under keys, kept with their types (a flag stays a flag, a string a string, a
// list a list, data data) in one JSON file that is replaced atomically on every change. Without a file the
// values live in memory only.
class PreferencesStore final : public SettingsStore {
public:
    static constexpr qint64 fileLimit = 8 * 1024 * 1024;

    explicit PreferencesStore(QString file = {});

    // The application's own file in the user's configuration folder.
    static QString defaultFile();
    const QString& file() const { return m_file; }

    std::optional<QJsonValue> value(const QString& key) const;
    void setValue(const QString& key, const QJsonValue& value);
    void remove(const QString& key);

    // Data is kept as {"data": Base64}, so that it is never taken for a string.
    std::optional<QByteArray> data(const QString& key) const override;
    void setData(const QString& key, const QByteArray& value) override;

private:
    void write() const;

    QString m_file;
    QJsonObject m_values;
};

} // namespace tolm
