#pragma once

#include "TolmMac/App/AppPage.h"
#include "testsupport/UI/Shell/SampleWindowContent.h"

#include <QSize>
#include <QString>
#include <QTextStream>
#include <QWidget>

#include <functional>
#include <span>

namespace tolm {
class FakeShellModel;
class FakeShellPages;
class MainWindow;
} // namespace tolm

namespace tolm::gallery {

// The real main window (root view, rail, panel, the application's palette and look) on one page, over the
// sample account, with what a picture changes in it.
struct WindowShot {
    AppPage page = AppPage::home;
    SampleWindowContent::Amount amount = SampleWindowContent::Amount::few;
    QSize size;
    // Changes the hand-set models after the sample account is filled in, before the window is built; the
    // badge, home and menus are then made to agree with the sessions and lid-closed pages.
    std::function<void(FakeShellModel&, FakeShellPages&)> set;
    // Acts on the shown window (types a search, scrolls, expands a section) before it is drawn.
    std::function<void(MainWindow&, FakeShellPages&)> arrange;
};

// A window picture of a named state.
struct NamedShot {
    const char* name;
    WindowShot shot;
};

// The usual window size and the smallest one.
QSize usualWindowSize();
QSize smallestWindowSize();

// Draws the window as the shot says and saves it; false when the file could not be written.
bool saveWindow(const WindowShot& shot, const QString& path, QTextStream& log);

// Draws each shot as "<prefix>-<name>-<look>.png" in the folder; false when a file could not be written.
bool saveWindows(const QString& prefix, std::span<const NamedShot> shots, const QString& folder,
                 const QString& lookName, QTextStream& log);

// The page the window shows now.
QWidget* shownPage(MainWindow& window);

} // namespace tolm::gallery
