#pragma once

#include "TolmMac/Awake/SettingsStore.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace tolm {

// The user defaults: values under keys, kept with their types (a flag stays a flag, a string a string, a
// list a list, data data) in one JSON file that is replaced atomically on every change. Without a file the
// values live in memory only. A file that cannot be read is moved aside, never overwritten, and the store
// starts empty.
class PreferencesStore final : public SettingsStore {
public:
    static constexpr qint64 fileLimit = 8 * 1024 * 1024;
    static constexpr int damagedCopyLimit = 100;

    explicit PreferencesStore(QString file = {});

    // The application's own file in the user's configuration folder.
    static QString defaultFile();
    const QString& file() const { return m_file; }

    // Where the unreadable file found at start now is: "preferences.damaged.json" beside the new file (or
    // "preferences.damaged-2.json" and on), or the file itself when it could not be moved.
    const std::optional<QString>& damagedFile() const { return m_damagedFile; }
    // The folder refused the file, at start or at a later write; changes live in memory only.
    bool cannotWrite() const { return m_cannotWrite; }
    // Called once, at the first write the folder refuses when it was writable at start.
    void setWriteFailureHandler(std::function<void()> handler) { m_writeFailed = std::move(handler); }

    std::optional<QJsonValue> value(const QString& key) const;
    void setValue(const QString& key, const QJsonValue& value);
    void remove(const QString& key);

    // Data is kept as {"data": Base64}, so that it is never taken for a string.
    std::optional<QByteArray> data(const QString& key) const override;
    void setData(const QString& key, const QByteArray& value) override;

private:
    void keepDamagedFile();
    bool folderWritable() const;
    void write();

    QString m_file;
    QJsonObject m_values;
    std::optional<QString> m_damagedFile;
    bool m_cannotWrite = false;
    std::function<void()> m_writeFailed;
};

} // namespace tolm
