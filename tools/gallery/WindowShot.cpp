/*
 * Builds a main window over fake models, lets it lay itself out, draws it into a pixmap and saves
 * that as a picture. saveWindow does the work for one shot, and saveWindows repeats it for a list
 * of named ones. Each shot gets its own models and window, so nothing set in them for one carries
 * over to the next. Visible dialogs belonging to the window are painted on top afterwards, since
 * rendering the window leaves them out.
 */
#include "WindowShot.h"

#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/MainShell.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPainter>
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

// Null while the root view has no shell, so callers must check before using the page.
QWidget* shownPage(MainWindow& window) {
    MainShell* shell = window.rootView()->shell();
    return shell != nullptr ? shell->currentPage() : nullptr;
}

namespace {

// A dialog or sheet the window opened is a window of its own; it is drawn where the desktop shows it, centred
// over the window.
void drawDialogsOver(MainWindow& window, QPixmap& picture) {
    QPainter painter(&picture);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (dialog == nullptr || !dialog->isVisible() || dialog->parentWidget() == nullptr ||
            dialog->parentWidget()->window() != &window) {
            continue;
        }
        dialog->adjustSize();
        QCoreApplication::processEvents();
        QPixmap shown(dialog->size());
        shown.fill(Qt::transparent);
        dialog->render(&shown);
        // A 400 wide dialog over a 1000 wide window starts at x = 300.
        const QPoint at((window.width() - dialog->width()) / 2, (window.height() - dialog->height()) / 2);
        painter.setPen(Theme::strongLine());
        // The outline falls just outside the dialog: for x from 300 to 699 it runs down columns
        // 299 and 700, so the dialog's picture doesn't cover it.
        painter.drawRect(QRect(at, dialog->size()).adjusted(-1, -1, 0, 0));
        painter.drawPixmap(at, shown);
        dialog->hide();
    }
}

} // namespace

bool saveWindow(const WindowShot& shot, const QString& path, QTextStream& log) {
    // Declared before the window, which uses both, so that they are destroyed after it.
    FakeShellModel model;
    FakeShellPages pages;
    SampleWindowContent::fill(model, pages, shot.amount);
    if (shot.set) {
        shot.set(model, pages);
        SampleWindowContent::agree(model, pages);
    }
    // Set after the callback, so the shot's page wins over one chosen there.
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
        shot.arrange(window, pages);
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::processEvents();
        }
    }
    // Comes after arrange, which may move the focus itself; a field without focus draws no
    // blinking caret.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QPixmap picture(window.size());
    picture.fill(Qt::transparent);
    window.render(&picture);
    drawDialogsOver(window, picture);
    window.hide();
    if (!picture.save(path)) {
        log << "cannot write " << path << "\n";
        return false;
    }
    log << path << "\n";
    return true;
}

} // namespace tolm::gallery
