#pragma once

#include "TolmCore/MacSession.h"
#include "TolmCore/PendingDecision.h"
#include "TolmMac/App/AppPage.h"

namespace tolm {

// What the menu-bar panel asks of the application; each call returns at once.
class MenuBarCommands {
public:
    virtual ~MenuBarCommands() = default;

    // Brings the main window forward on the page, from a menu-bar-only application too.
    virtual void showWindow(AppPage page) = 0;
    // Shows the decision's session on the sessions page.
    virtual void review(const PendingDecision& decision) = 0;
    // Shows the session on the sessions page and follows it live.
    virtual void open(const MacSession& session) = 0;
    // Asks to quit, which waits for the application to wind down first.
    virtual void quit() = 0;
};

} // namespace tolm
