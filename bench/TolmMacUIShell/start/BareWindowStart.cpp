// The yardstick of the shell's start: a bare Qt Widgets window of the main window's size, from process
// start to its first painted frame.
#include "FirstFrameExit.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1220, 800);
    FirstFrameExit exit(window);
    window.show();
    return QApplication::exec();
}
