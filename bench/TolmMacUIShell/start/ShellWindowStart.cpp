// The main window started in the application's order, on the demo account. "first-frame" (the default) ends
// at the first painted frame: as in the application, the window shows while the stored session is read and
// the launch splash plays over it. "open" goes on until the window is open on the demo account, the shell
// and its home page built, the splash skipped and the page painted. "idle" opens it so and then lets it sit
// for two seconds, as between two passes of the refresh loop, and reports the processor time it used.
#include "DemoShellPages.h"
#include "FirstFrameExit.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Components/ApplicationStyle.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolm for Mac"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolm"));
    const bool idle = QApplication::arguments().contains(QStringLiteral("idle"));
    const bool open = idle || QApplication::arguments().contains(QStringLiteral("open"));

    tolm::ApplicationStyle::install();
    tolm::Fonts::load();
    tolm::Theme::followDesktop();

    tolm::SystemClock& clock = tolm::SystemClock::shared();
    tolm::FakeShellModel model;
    model.setPendingDecisionCount(1);
    tolm::DemoShellPages pages(clock);
    tolm::MainWindow window(model, pages, clock, clock);
    FirstFrameExit exit(
        window,
        [&model, open] {
            if (!open) {
                return false;
            }
            // The stored session has been read: the demo account.
            model.showShell(tolm::AuthUser{QStringLiteral("demo-user"), QStringLiteral("demo@example.com"),
                                           std::nullopt, std::nullopt});
            return true;
        },
        idle ? 2000 : 0);
    window.show();
    return QApplication::exec();
}
