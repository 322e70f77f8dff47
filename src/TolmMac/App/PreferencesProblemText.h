#pragma once

#include <QString>

#include <optional>

namespace tolm {

class PreferencesStore;

// What the user is told, once, when the settings file could not be read or cannot be saved.
namespace PreferencesProblemText {

// For a start from a damaged file or in a folder that refuses the file; none when all is well.
std::optional<QString> atStart(const PreferencesStore& store, const QString& home);
// For a write the folder refused after a good start.
QString writeRefused(const PreferencesStore& store, const QString& home);

} // namespace PreferencesProblemText

} // namespace tolm
