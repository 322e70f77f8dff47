// Saves a picture of the whole X display, for looking at the running application under Xvfb.
// Usage: tolm-screenshot OUT.png [DELAY_MS]
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

namespace {

// Without a session bus to find, libdbus would start one of its own (dbus-launch --autolaunch) for the
// toolkit's accessibility and theme lookups, and that daemon outlives this program. An address that cannot be
// connected to keeps it from doing so.
void keepFromStartingASessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return;
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFile::exists(QFile::decodeName(runtime + "/bus"))) {
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace

int main(int argc, char** argv) {
    keepFromStartingASessionBus();
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        QTextStream(stderr) << "usage: tolm-screenshot OUT.png [DELAY_MS]\n";
        return 2;
    }
    const int delay = arguments.size() == 3 ? arguments.at(2).toInt() : 0;
    QTimer::singleShot(delay, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const bool saved = screen && screen->grabWindow(0).save(arguments.at(1), "PNG");
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return QGuiApplication::exec();
}
