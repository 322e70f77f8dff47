#pragma once

#include "TolmMac/App/AppPage.h"
#include "TolmMac/App/Notice.h"
#include "TolmMac/Auth/AuthUser.h"

#include <QImage>
#include <QObject>

#include <optional>

namespace tolm {

// What the window's shell reads of the application and asks of it: the account, the page shown, the
// splash and search flags, the notice, the rail's badges, and the account actions. Each signal fires only
// when its slice changed.
class ShellModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The stored session is still being read.
    virtual bool accountLoading() const = 0;
    virtual std::optional<AuthUser> user() const = 0;
    virtual bool needsOnboarding() const = 0;
    virtual bool showingChatSearch() const = 0;
    virtual void setShowingChatSearch(bool showing) = 0;
    virtual bool launchSplashFinished() const = 0;
    virtual void setLaunchSplashFinished(bool finished) = 0;
    virtual AppPage page() const = 0;
    virtual void setPage(AppPage page) = 0;
    virtual std::optional<Notice> notice() const = 0;
    virtual void setNotice(std::optional<Notice> notice) = 0;
    // A newer release of the application is offered.
    virtual bool updateOffered() const = 0;
    virtual int pendingDecisionCount() const = 0;
    // Lid-closed mode holds the computer awake now.
    virtual bool awakeHolding() const = 0;
    virtual QImage profileImage() const = 0;

    // Opens the application's download page in the browser.
    virtual void openDownloadPage() = 0;
    // Starts a message to support in the mail application.
    virtual void contactSupport() = 0;
    // Turns lid-closed mode off and keeps it off.
    virtual void turnOffLidClosedMode() = 0;
    // Each returns at once; the outcome comes back as state and as the notice.
    virtual void checkForUpdates() = 0;
    virtual void signOut() = 0;
    virtual void refresh() = 0;

Q_SIGNALS:
    void accountChanged();
    void userChanged();
    void needsOnboardingChanged();
    void showingChatSearchChanged();
    void launchSplashFinishedChanged();
    void pageChanged();
    void noticeChanged();
    void updateChanged();
    void pendingDecisionsChanged();
    void awakeChanged();
    void profileImageChanged();
};

} // namespace tolm
