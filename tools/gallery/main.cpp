// Renders every shared component in its named states, in the light and the dark look, to PNG files.
#include "Gallery.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Sheets show and hide whole windows; none of them may end the run before every sheet is written.
    QApplication::setQuitOnLastWindowClosed(false);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: tolm-gallery OUTDIR\n";
        return 2;
    }
    const QString folder = arguments.at(1);
    if (!QDir().mkpath(folder)) {
        err << "cannot create " << folder << "\n";
        return 1;
    }
    return tolm::gallery::renderAll(folder, err) ? 0 : 1;
}
