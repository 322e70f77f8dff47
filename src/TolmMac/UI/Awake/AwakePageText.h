#pragma once

#include "TolmAwakeShared/ThermalState.h"
#include "TolmCore/AwakeSettings.h"

#include <QString>

#include <optional>

// The texts of the lid-closed page, each from the state it describes.
namespace tolm::AwakePageText {

QString statusTitle(AwakeMode mode, bool holding, const QString& controllerTitle);
// Under the title only while holding.
std::optional<QString> holdingSubtitle(bool holding, bool lidClosed);
std::optional<QString> remainingText(std::optional<double> remaining);
QString durationLabel(double seconds);
QString modeTitle(AwakeMode mode);
QString modeExplanation(AwakeMode mode, qint64 taskGraceMinutes);
QString batteryText(bool hasBattery, std::optional<qint64> batteryPercent, bool onExternalPower);
QString temperatureText(ThermalState thermal);
bool temperatureIsDangerous(ThermalState thermal);
// `lidReading` is the fresh reading of the lid property, nothing on a machine without a lid.
QString lidText(std::optional<bool> lidReading, bool closed);
QString assistantsText(bool busy);
QString batteryFloorText(qint64 floor);
QString graceText(qint64 minutes);

} // namespace tolm::AwakePageText
