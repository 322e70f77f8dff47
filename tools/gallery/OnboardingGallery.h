#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the first-run flow at each of its steps and their main states in the current look, each file named
// "onboarding-<state>-<lookName>.png"; false when a file could not be written.
bool renderOnboardingSheets(const QString& folder, const QString& lookName, QTextStream& log);

} // namespace tolm::gallery
