#pragma once

#include "TolmMac/UI/Components/DesktopFolderOpener.h"
#include "TolmMac/UI/Projects/DesktopFolderChooser.h"
#include "TolmMac/UI/Shell/ShellPages.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace tolm {

class AppModel;
class AppModelAssistantTools;
class AppModelHomeCommands;
class AppModelHomeFeed;
class AwakeControllerHome;
class ProjectCommands;
class SessionCommands;
class ShellModel;
class TimerFactory;

// The application's pages over the application model, each given the narrow models it reads.
class AppModelPages final : public ShellPages {
public:
    using OpenUrl = std::function<void(const QUrl&)>;

    // Outside places (the system's settings, the web site) open through `openUrl`. The profile page's
    // account menu acts through `account`; without one the page shows no menu.
    AppModelPages(AppModel& model, TimerFactory& timers, OpenUrl openUrl = desktopOpenUrl(),
                  ShellModel* account = nullptr);
    ~AppModelPages() override;

    QWidget* page(AppPage page, QWidget* parent) override;
    QWidget* onboarding(QWidget* parent) override;
    QWidget* chatSearch(QWidget* parent) override;

    // Opens an address with the desktop.
    static OpenUrl desktopOpenUrl();

private:
    QWidget* chatPage(QWidget* parent);
    QWidget* sessionsPage(QWidget* parent);
    QWidget* projectsPage(QWidget* parent);
    QWidget* awakePage(QWidget* parent);
    QWidget* profilePage(QWidget* parent);
    QWidget* settingsPage(QWidget* parent);

    AppModel& m_model;
    TimerFactory& m_timers;
    OpenUrl m_openUrl;
    ShellModel* m_account;
    DesktopFolderOpener m_folders;
    std::unique_ptr<SessionCommands> m_sessionCommands;
    DesktopFolderChooser m_folderChooser;
    std::unique_ptr<ProjectCommands> m_projectCommands;
    // The home views' models, shared by every chat page made.
    std::unique_ptr<AppModelHomeFeed> m_homeFeed;
    std::unique_ptr<AppModelHomeCommands> m_homeCommands;
    std::unique_ptr<AwakeControllerHome> m_homeAwake;
    std::unique_ptr<AppModelAssistantTools> m_homeTools;
};

} // namespace tolm
