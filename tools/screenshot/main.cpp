// Saves a picture of the whole X display, for looking at the running application under Xvfb.
// Usage: tolm-screenshot OUT.png [DELAY_MS]
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv) {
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
