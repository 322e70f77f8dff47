#include "WindowShot.h"

#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Shell/MainShell.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPixmap>

namespace tolm::gallery {

QSize usualWindowSize() {
    return QSize(MainWindow::defaultWidth, MainWindow::defaultHeight);
}

QSize smallestWindowSize() {
    return QSize(RootView::minimumWidth, RootView::minimumHeight);
}

bool saveWindows(const QString& prefix, std::span<const NamedShot> shots, const QString& folder,
                 const QString& lookName, QTextStream& log) {
    bool ok = true;
    for (const NamedShot& named : shots) {
        ok = saveWindow(
                 named.shot,
                 QStringLiteral("%1/%2-%3-%4.png").arg(folder, prefix, QLatin1String(named.name), lookName),
                 log) &&
             ok;
    }
    return ok;
}

QWidget* shownPage(MainWindow& window) {
    MainShell* shell = window.rootView()->shell();
    return shell != nullptr ? shell->currentPage() : nullptr;
}

bool saveWindow(const WindowShot& shot, const QString& path, QTextStream& log) {
    FakeShellModel model;
    FakeShellPages pages;
    SampleWindowContent::fill(model, pages, shot.amount);
    if (shot.set) {
        shot.set(model, pages);
    }
    model.setPage(shot.page);
    SystemClock& clock = SystemClock::shared();
    MainWindow window(model, pages, clock, clock);
    window.resize(shot.size.isValid() ? shot.size : usualWindowSize());
    window.show();
    // Views lay themselves out and scroll on the next turns of the event loop.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
    if (shot.arrange) {
        shot.arrange(window);
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::processEvents();
        }
    }
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QPixmap picture(window.size());
    picture.fill(Qt::transparent);
    window.render(&picture);
    window.hide();
    if (!picture.save(path)) {
        log << "cannot write " << path << "\n";
        return false;
    }
    log << path << "\n";
    return true;
}

} // namespace tolm::gallery
