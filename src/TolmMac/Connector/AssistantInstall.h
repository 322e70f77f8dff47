#pragma once

#include "TolmCore/AssistantProvider.h"

#include <QMap>
#include <QString>

#include <optional>

namespace tolm {

// What detection found on this Mac for one assistant.
struct AssistantInstall {
    AssistantProvider provider = AssistantProvider::claude;
    // Absolute path of the tool to run.
    std::optional<QString> executable;
    // Absolute path of the assistant's desktop application bundle.
    std::optional<QString> desktopApp;
    // Only when `executable` lies inside a desktop application: that application's name for the user.
    std::optional<QString> bundledIn;

    friend bool operator==(const AssistantInstall&, const AssistantInstall&) = default;
};

// One entry for every assistant, also when nothing was found for it.
using AssistantInstalls = QMap<AssistantProvider, AssistantInstall>;

} // namespace tolm
