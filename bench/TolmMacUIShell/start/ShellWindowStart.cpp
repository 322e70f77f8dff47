// The main window started as the application starts it, signed in on the demo account, from process start
// to its first painted frame ("first-frame", the default: the launch splash over the shell), or until the
// window is open with the splash skipped and the home page painted ("open").
#include "DemoShellPages.h"
#include "FirstFrameExit.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolm for Mac"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolm"));
    const bool open = QApplication::arguments().contains(QStringLiteral("open"));

    tolm::Fonts::load();
    tolm::Theme::followDesktop();

    tolm::SystemClock& clock = tolm::SystemClock::shared();
    tolm::FakeShellModel model;
    model.showShell(tolm::AuthUser{QStringLiteral("demo-user"), QStringLiteral("demo@example.com"),
                                   std::nullopt, std::nullopt});
    model.setLaunchSplashFinished(false);
    model.setPendingDecisionCount(1);
    tolm::DemoShellPages pages(clock);
    tolm::MainWindow window(model, pages, clock, clock);
    FirstFrameExit exit(window, [&model, open] {
        if (!open) {
            return false;
        }
        model.setLaunchSplashFinished(true);
        return true;
    });
    window.show();
    return QApplication::exec();
}
