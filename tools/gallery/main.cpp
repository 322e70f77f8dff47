// Renders every shared component in its named states, in the light and the dark look, to PNG files; or shows
// the signed-in main window on one page, or the menu-bar popup, live, for the accessibility listing.
#include "Gallery.h"
#include "MenuBarGallery.h"
#include "ShellGallery.h"
#include "TolmMac/UI/Components/ApplicationStyle.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <cstring>

int main(int argc, char** argv) {
    const bool live = argc == 3 && std::strcmp(argv[1], "--window") == 0;
    if (!live && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // The application's own style, as the shipped program sets it.
    tolm::ApplicationStyle::install();
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (live) {
        if (arguments.at(2) == QLatin1String("menu-bar-panel")) {
            return tolm::gallery::showMenuBarPopup();
        }
        return tolm::gallery::showShellWindow(arguments.at(2), err);
    }
    // Sheets show and hide whole windows; none of them may end the run before every sheet is written.
    QApplication::setQuitOnLastWindowClosed(false);
    if (arguments.size() != 2) {
        err << "usage: tolm-gallery OUTDIR\n       tolm-gallery --window PAGE|menu-bar-panel\n";
        return 2;
    }
    const QString folder = arguments.at(1);
    if (!QDir().mkpath(folder)) {
        err << "cannot create " << folder << "\n";
        return 1;
    }
    return tolm::gallery::renderAll(folder, err) ? 0 : 1;
}
