/*
 * Starts the application, or passes a second launch to the running one and exits. After the
 * single-instance check it installs the look, builds the model with the adapters, window and tray
 * around it, and connects them by signals. Requests to show the window go through the model, and
 * requests to quit from the window, tray, panel, stop signals and session end meet in one
 * QuitController. The model itself starts after the window's first frame. Locals are destroyed in
 * reverse order, so each object is declared after those it refers to.
 */
#include "Platform/Notifier.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/ApplicationServices.h"
#include "TolmMac/Auth/AuthCallbackServer.h"
#include "TolmMac/Support/Bundle.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Components/ApplicationAccessible.h"
#include "TolmMac/UI/Components/ApplicationStyle.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/AfterFirstFrame.h"
#include "TolmMac/UI/Shell/AwakeControllerMenuBar.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "TolmMac/UI/Shell/MenuBarPanel.h"
#include "TolmMac/UI/Shell/MenuBarPopup.h"
#include "TolmMac/UI/Shell/QuitController.h"
#include "TolmMac/UI/Shell/SchemeHandlerRegistration.h"
#include "TolmMac/UI/Shell/SingleInstance.h"
#include "TolmMac/UI/Shell/StopSignals.h"
#include "TolmMac/UI/Shell/TrayIcon.h"
#include "TolmMac/Wiring/AppModelHomeFeed.h"
#include "TolmMac/Wiring/AppModelMenuBarCommands.h"
#include "TolmMac/Wiring/AppModelPages.h"
#include "TolmMac/Wiring/AppModelShell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QSystemTrayIcon>
#include <QUrl>

#include <csignal>
#include <memory>
#include <optional>

int main(int argc, char** argv) {
    // A write to a pipe or socket whose other end has closed then fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolm for Mac"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolm"));
    QApplication::setApplicationVersion(tolm::Bundle::shortVersion());
    QApplication::setDesktopFileName(tolm::SchemeHandlerRegistration::entryIdentifier);
    // Closing the window leaves the application running behind its tray icon, so an end has to be
    // asked for through the QuitController below.
    QApplication::setQuitOnLastWindowClosed(false);
    // Drops the program's own path, leaving what a second launch has to hand over.
    const QStringList arguments = QApplication::arguments().mid(1);

    tolm::SingleInstance instance;
    // Checked before the scheme handler is registered and before the model exists, so a second
    // launch touches neither. Its exit status is 0 when the hand-over worked and 1 when it did
    // not.
    if (!instance.listen()) {
        // A second launch: its arguments, a sign-in callback among them, go to the running application.
        return tolm::SingleInstance::handOverLaunch(arguments, tolm::SingleInstance::defaultServerName(),
                                                    tolm::AuthCallbackServer::defaultServerName())
                   ? 0
                   : 1;
    }
    tolm::SchemeHandlerRegistration::ensureRegistered();

    // Style, accessibility, fonts and theme are set up before the first widget is built further
    // down.
    tolm::ApplicationStyle::install();
    tolm::ApplicationAccessible::install();
    tolm::Fonts::load();
    tolm::Theme::followDesktop();

    // Declared before the model that uses these services, so they are still there while the model
    // is destroyed.
    tolm::ApplicationServices system;
    tolm::AppModel model(system.services());
    tolm::SystemClock& clock = tolm::SystemClock::shared();
    tolm::AppModelShell shell(
        model, [](const QUrl& url) { QDesktopServices::openUrl(url); },
        tolm::Bundle::information()
            .value(QStringLiteral("TolmSupportEmail"), QStringLiteral("support@tolm.app"))
            .toString());
    tolm::AppModelPages pages(model, clock, tolm::AppModelPages::desktopOpenUrl(), &shell);
    tolm::MainWindow window(shell, pages, clock, clock);
    // The menu-bar panel is made when the icon is first clicked: nothing of it shows before then.
    std::optional<tolm::AppModelHomeFeed> panelFeed;
    // The panel's models are optionals so that they can stay empty until the first click and then
    // be built in place, without a heap allocation of their own.
    std::optional<tolm::AwakeControllerMenuBar> panelAwake;
    std::optional<tolm::AppModelMenuBarCommands> panelCommands;
    // Declared after the three models its panel refers to, so the popup and the panel go first at
    // exit.
    std::unique_ptr<tolm::MenuBarPopup> popup;
    tolm::TrayIcon tray(shell);
    // Exit ends the event loop with status 0. main then returns and the locals above are destroyed
    // in order, which a direct call to std::exit would skip.
    tolm::QuitController quit([&model] { return model.prepareToQuit(); }, [] { QApplication::exit(0); });
    tolm::StopSignals stopSignals;
    // Builds the panel on the first call and returns the same one afterwards. The quit connection
    // is made inside the branch, so repeated clicks do not add a second one.
    const auto panelPopup = [&]() -> tolm::MenuBarPopup& {
        if (!popup) {
            panelFeed.emplace(model);
            panelAwake.emplace(model.awake());
            panelCommands.emplace(model);
            QObject::connect(&*panelCommands, &tolm::AppModelMenuBarCommands::quitRequested, &quit,
                             &tolm::QuitController::requestQuit);
            popup = std::make_unique<tolm::MenuBarPopup>(
                new tolm::MenuBarPanel(*panelFeed, *panelAwake, *panelCommands));
        }
        return *popup;
    };

    // The model asks for the window, and the window reports back whether it is visible, so the
    // model follows the real state and not its own request.
    QObject::connect(&model, &tolm::AppModel::mainWindowRequested, &window, &tolm::MainWindow::present);
    QObject::connect(&window, &tolm::MainWindow::visibilityChanged, &model,
                     &tolm::AppModel::setWindowVisible);
    QObject::connect(&window, &tolm::MainWindow::quitRequested, &quit, &tolm::QuitController::requestQuit);
    QObject::connect(&tray, &tolm::TrayIcon::quitRequested, &quit, &tolm::QuitController::requestQuit);
    QObject::connect(&tray, &tolm::TrayIcon::showWindowRequested, &model, &tolm::AppModel::showMainWindow);
    // Looks at popup directly, because calling panelPopup here would build the panel just to hide
    // it. It is null until the icon is first clicked.
    QObject::connect(&tray, &tolm::TrayIcon::showWindowRequested, &tray, [&popup] {
        if (popup) {
            popup->hide();
        }
    });
    // The icon's geometry is read at each click, since the icon can move between clicks.
    QObject::connect(&tray, &tolm::TrayIcon::panelRequested, &tray,
                     [&panelPopup, &tray] { panelPopup().toggle(tray.icon()->geometry()); });
    QObject::connect(&stopSignals, &tolm::StopSignals::stopRequested, &quit,
                     &tolm::QuitController::requestQuit);
    // The desktop session is ending.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &quit,
                     &tolm::QuitController::requestQuit);
    // A second launch brings the running application's window forward instead of opening another.
    QObject::connect(&instance, &tolm::SingleInstance::activated, &model, &tolm::AppModel::showMainWindow);
    QObject::connect(
        &model.services().notifier, &tolm::Notifier::clicked, &model,
        [&model](const QString&, const QVariantMap& userInfo) { model.openNotification(userInfo); });

    // The model's start reads files and the keychain; the splash covers it, and the first frame never waits
    // for it.
    tolm::AfterFirstFrame startModel(
        window, clock, [&model] { tolm::runDetached(&model, [&model] { return model.start(); }); });
    // Shown after the connections are made and startModel exists, so no early signal and no first
    // frame is missed.
    tray.show();
    window.show();
    return QApplication::exec();
}
