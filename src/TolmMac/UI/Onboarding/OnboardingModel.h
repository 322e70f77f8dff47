#pragma once

#include "TolmMac/Connector/AssistantInstall.h"

#include <QObject>
#include <qcoro/qcorotask.h>

namespace tolm {

// What the first-run flow reads of the application and asks of it, beside the sign-in, the setup progress
// and lid-closed mode, which have their own models. Each signal fires only when its slice changed.
class OnboardingModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool signedIn() const = 0;

    // The last result of looking for the assistants on this computer.
    virtual AssistantInstalls installs() const = 0;
    // Looks again, at once, and replaces `installs`.
    virtual void detectAssistants() = 0;

    // Reads the connector's files and the service's snapshot again. Never fails.
    virtual QCoro::Task<> refresh() = 0;
    // Sets this computer up where it is not usable yet, at most once per signed-in user. Never fails.
    virtual QCoro::Task<> startAutomaticSetup() = 0;
    // Installs or repairs the connector and links this computer; returns at once.
    virtual void connectThisMac() = 0;

    // The user's choice to open the application at login; on unless turned off in this run.
    virtual bool openAtLogin() const = 0;
    virtual void setOpenAtLogin(bool open) = 0;
    // Whether notifications can be shown at all.
    virtual bool notificationsAvailable() const = 0;
    virtual void requestNotificationPermission() = 0;
    // Adds the application to the login items; a refusal comes back as a notice.
    virtual void registerLoginItem() = 0;
    // Marks onboarding done and opens the home page.
    virtual void complete() = 0;

Q_SIGNALS:
    void userChanged();
    void installsChanged();
    void openAtLoginChanged();
};

} // namespace tolm
