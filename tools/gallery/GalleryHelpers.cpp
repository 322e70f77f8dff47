/*
 * Supplies what the gallery's sheet code shares: a timed event loop, a painted sample image and
 * the loop that turns sheet factories into files. Each factory runs just before its sheet is
 * shown, and the sheet is destroyed at the end of its turn, after save has written it.
 */
#include "GalleryHelpers.h"

#include "GallerySheet.h"
#include "TolmCore/Base64.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tolm::gallery {

void settle(int milliseconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    // Zero or a negative time returns at once without handling a single event. A slow handler can
    // make the wait run over.
    while (elapsed.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

QString encodedPicture(int width, int height, QColor from, QColor to) {
    QImage picture(width, height, QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, from);
    sky.setColorAt(1, to);
    painter.fillRect(picture.rect(), sky);
    QRadialGradient sun(width * 0.72, height * 0.32, std::min(width, height) * 0.22);
    sun.setColorAt(0, QColor(255, 244, 214));
    sun.setColorAt(1, QColor(255, 244, 214, 0));
    // Beyond its radius the gradient stays at the transparent last stop, so filling the whole
    // picture changes just the disc. At 400 by 300 its centre is (288, 96) and its radius 66.
    painter.fillRect(picture.rect(), sun);
    QPainterPath hills;
    hills.moveTo(0, height * 0.78);
    hills.cubicTo(width * 0.3, height * 0.58, width * 0.55, height * 0.95, width, height * 0.7);
    hills.lineTo(width, height);
    hills.lineTo(0, height);
    painter.fillPath(hills, QColor(41, 60, 76, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return Base64::encode(bytes);
}

bool renderNamedSheets(std::span<const NamedSheet> sheets, const QString& folder, const QString& lookName,
                       QTextStream& log) {
    bool ok = true;
    for (const NamedSheet& named : sheets) {
        std::unique_ptr<QWidget> sheet = named.make();
        // Views lay themselves out and scroll on the next turn of the event loop.
        sheet->show();
        sheet->adjustSize();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        // save stands before ok, so one failed picture does not keep the later sheets from being
        // written.
        ok = save(*sheet, QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(named.name), lookName),
                  log) &&
             ok;
    }
    return ok;
}

} // namespace tolm::gallery
