#pragma once

#include <QDir>
#include <QString>

namespace tolm {

class DecisionsFeed;
class FolderOpener;
class LiveConversation;
class SessionCommands;
class SessionsFeed;

// The narrow models the sessions views are built over; each outlives the views.
struct SessionsViewModels {
    SessionsFeed& sessions;
    DecisionsFeed& decisions;
    LiveConversation& conversation;
    SessionCommands& commands;
    FolderOpener& folders;
    // The user's home folder, shown as "~" in paths.
    QString home = QDir::homePath();
};

} // namespace tolm
