#pragma once

#include <QDir>
#include <QString>

namespace tolm {

class AssistantToolsFeed;
class HomeAwake;
class HomeCommands;
class HomeFeed;
class TimerFactory;

// The narrow models the home views are built over; each outlives the views.
struct HomeViewModels {
    HomeFeed& feed;
    HomeCommands& commands;
    HomeAwake& awake;
    // The assistants on this Mac, for the tools and Zudivuv cards.
    AssistantToolsFeed& tools;
    // Drives the lid-closed card's countdown between the controller's own changes.
    TimerFactory& timers;
    // The user's home folder, shown as "~" in session paths.
    QString home = QDir::homePath();
};

} // namespace tolm
