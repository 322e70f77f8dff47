/*
 * Builds the shell, the pages and the main window over a given model, and finds the current page
 * by type, for tests that need the whole window. A test calls open() first, since the page lookup
 * goes through the window.
 */
#pragma once

#include "ConnectorFlowsFixture.h"
#include "TolmMac/UI/Shell/MainShell.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "TolmMac/Wiring/AppModelPages.h"
#include "TolmMac/Wiring/AppModelShell.h"

#include <QUrl>

#include <memory>

namespace tolm::testing {

// The window as the application builds it, over the application model against the stand-in.
class WiredWindowFixture : public ConnectorFlowsFixture {
protected:
    // Splash and onboarding are marked finished first, so the window comes up on its shell. The
    // pages take the shell, and the window takes both, which fixes the order of construction.
    MainWindow& open(AppModel& model) {
        model.setLaunchSplashFinished(true);
        model.setOnboardingComplete(true);
        shell = std::make_unique<AppModelShell>(
            model, [](const QUrl&) {}, QStringLiteral("help@tolm.example"));
        pages = std::make_unique<AppModelPages>(
            model, clock, [](const QUrl&) {}, shell.get());
        window = std::make_unique<MainWindow>(*shell, *pages, clock, clock);
        window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window->show();
        return *window;
    }
    template <typename Page> Page* shown() const {
        return qobject_cast<Page*>(window->rootView()->shell()->currentPage());
    }

    // Members are destroyed in reverse order, so the window goes before the pages and the shell it
    // refers to.
    std::unique_ptr<AppModelShell> shell;
    std::unique_ptr<AppModelPages> pages;
    std::unique_ptr<MainWindow> window;
};

} // namespace tolm::testing
