/*
 * Adapts the application model to the ShellModel interface, so the main window and the tray read
 * state and send commands without naming AppModel. main builds one instance and hands it to both.
 * Links leave through a function given at construction rather than a direct call to the desktop,
 * so a caller can decide what opening a URL does.
 */
#pragma once

#include "TolmMac/UI/Shell/ShellModel.h"

#include <QUrl>

#include <functional>

namespace tolm {

class AppModel;
struct AppEnvironment;

// The shell's view of the application model.
class AppModelShell final : public ShellModel {
    Q_OBJECT

public:
    using OpenUrl = std::function<void(const QUrl&)>;

    AppModelShell(AppModel& model, OpenUrl openUrl, QString supportAddress, QObject* parent = nullptr);

    bool accountLoading() const override;
    std::optional<AuthUser> user() const override;
    bool needsOnboarding() const override;
    bool showingChatSearch() const override;
    void setShowingChatSearch(bool showing) override;
    bool launchSplashFinished() const override;
    void setLaunchSplashFinished(bool finished) override;
    AppPage page() const override;
    void setPage(AppPage page) override;
    std::optional<Notice> notice() const override;
    void setNotice(std::optional<Notice> notice) override;
    bool updateOffered() const override;
    int pendingDecisionCount() const override;
    bool awakeHolding() const override;
    QImage profileImage() const override;

    void openDownloadPage() override;
    void contactSupport() override;
    void turnOffLidClosedMode() override;
    void checkForUpdates() override;
    void signOut() override;
    void refresh() override;

private:
    // Borrowed, so the model has to outlive this adapter; main declares the model first, which
    // destroys it after the shell.
    AppModel& m_model;
    OpenUrl m_openUrl;
    QString m_supportAddress;
    bool m_holding;
};

} // namespace tolm
