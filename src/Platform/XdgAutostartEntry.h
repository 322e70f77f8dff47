#pragma once

#include "Platform/LaunchAtLogin.h"

#include <QString>

#include <optional>

namespace tolm {

// Launch at login as the desktop's autostart entry: "<identifier>.desktop" in "autostart" under the user's
// configuration folder, written and removed atomically.
class XdgAutostartEntry final : public LaunchAtLogin {
public:
    struct Entry {
        // The file's name without ".desktop": letters, digits, ".", "_" and "-" only.
        QString identifier;
        QString name;
        // Absolute path of the program the desktop starts.
        QString executable;
    };

    XdgAutostartEntry(QString configurationFolder, Entry entry);

    // $XDG_CONFIG_HOME when it is an absolute path, else ".config" in the home folder.
    static QString configurationFolder(const std::optional<QString>& xdgConfigHome, const QString& home);

    QString path() const;
    bool isEnabled() const override;
    void set(bool enabled) override;

    // The entry's text; nothing when a value cannot be written safely (a line break or control character).
    static std::optional<QString> contents(const Entry& entry);
    // One argument of an "Exec" line, quoted and escaped so that the desktop reads it back unchanged.
    static QString execArgument(const QString& argument);

    static inline const QString failure = QStringLiteral("Tolm could not change whether it opens at login.");

private:
    QString m_folder;
    Entry m_entry;
};

} // namespace tolm
