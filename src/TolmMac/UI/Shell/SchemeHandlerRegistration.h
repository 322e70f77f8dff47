#pragma once

#include <QString>

#include <optional>

namespace tolm {

// Makes the desktop start this program for "tolm:" addresses, so that the browser's sign-in callback
// reaches it: a desktop entry in the user's applications folder naming the running executable, set as the
// default handler of "x-scheme-handler/tolm".
class SchemeHandlerRegistration {
public:
    static inline const QString entryIdentifier = QStringLiteral("com.ardenfel.tolm.mac");
    static inline const QString mimeType = QStringLiteral("x-scheme-handler/tolm");

    // The entry's text for the executable; nothing when the path cannot be written safely.
    static std::optional<QString> contents(const QString& executable);
    // $XDG_DATA_HOME when absolute, else ".local/share" in the home folder; then "applications".
    static QString applicationsFolder(const std::optional<QString>& xdgDataHome, const QString& home);
    enum class Outcome { unchanged, written, failed };

    // Writes the entry into the folder when it is missing or names another executable.
    static Outcome install(const QString& folder, const QString& executable);
    // The same for the running program, in the user's own folder; a new entry is then made the default
    // handler. True when the entry is in place.
    static bool ensureRegistered();
};

} // namespace tolm
