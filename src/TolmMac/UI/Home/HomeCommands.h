#pragma once

#include "TolmCore/MacSession.h"
#include "TolmCore/PendingDecision.h"
#include "TolmMac/App/AppPage.h"

namespace tolm {

// What the home views ask of the application. Each call returns at once; work that waits runs on its own
// and reports back through the feed (setup progress) or the application's notice.
class HomeCommands {
public:
    virtual ~HomeCommands() = default;

    // Installs or repairs the connector and links this Mac.
    virtual void connectThisMac() = 0;
    // Starts the installed connector.
    virtual void startConnector() = 0;
    // Shows the session on the sessions page and follows it live.
    virtual void open(const MacSession& session) = 0;
    // Shows the decision's session on the sessions page.
    virtual void review(const PendingDecision& decision) = 0;
    virtual void showPage(AppPage page) = 0;
};

} // namespace tolm
