/*
 * Turns an SVG resource into a tinted image whose lines match a text weight. image() asks
 * strokeScale() for a factor, renderer() rewrites the stroke widths of the source by it and parses
 * the result, and the tint then replaces the drawing's colours. Sources and parsed drawings stay
 * in static caches for the life of the program, failures included, so a missing name is looked up
 * once. The caches have no lock, so calls must stay on one thread.
 */
#include "TolmMac/UI/Components/SymbolIcons.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace tolm {

namespace {

// The design grid of every drawing.
constexpr double grid = 24;

// Where each stroke-width="…" value of a drawing stands, as [start, end) spans of its digits. A plain scan:
// the drawings are read while the first window is built, before anything else needs a regular expression.
QList<std::pair<qsizetype, qsizetype>> strokeWidths(QStringView drawing) {
    static const QString attribute = QStringLiteral("stroke-width=\"");
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (qsizetype at = drawing.indexOf(attribute); at >= 0; at = drawing.indexOf(attribute, at)) {
        const qsizetype start = at + attribute.size();
        qsizetype end = start;
        while (end < drawing.size() &&
               ((drawing[end] >= u'0' && drawing[end] <= u'9') || drawing[end] == u'.')) {
            ++end;
        }
        // Only a plain number closed by a quote counts; a width with a unit, such as 1.5px, is
        // left out and so is not scaled.
        if (end > start && end < drawing.size() && drawing[end] == u'"') {
            spans.append({start, end});
        }
        // Searching on from the end of the digits moves forward even when no digit was found, so
        // the loop ends.
        at = end;
    }
    return spans;
}

QString resourcePath(const QString& name) {
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

QByteArray source(const QString& name) {
    static QHash<QString, QByteArray> cache;
    auto found = cache.find(name);
    if (found == cache.end()) {
        QFile file(resourcePath(name));
        // A file that does not open is cached as empty, which renderer() takes as no drawing.
        found = cache.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *found;
}

// The thinnest line width in the drawing, in grid units; 0 for a drawing of fills only.
double thinnestStroke(const QString& name) {
    double thinnest = 0;
    const QString drawing = QString::fromUtf8(source(name));
    for (const auto& [start, end] : strokeWidths(drawing)) {
        const double width = QStringView(drawing).sliced(start, end - start).toDouble();
        // 0 stands for no width found yet, so the first one is taken as it is.
        thinnest = thinnest == 0 ? width : std::min(thinnest, width);
    }
    return thinnest;
}

// Line widths relative to regular, as the stems of a text face grow with its weight.
double weightFactor(QFont::Weight weight) {
    // Each 100 units of weight add 15 percent: medium (500) gives 1.15, bold (700) gives 1.45 and
    // light (300) gives 0.85.
    return 1 + (double(weight) - double(QFont::Normal)) / 100 * 0.15;
}

// Returns the parsed drawing with its line widths multiplied by scale, or null if it is missing or
// invalid. The cache owns the renderer, so callers must not delete it.
QSvgRenderer* renderer(const QString& name, double scale) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    // Scales that agree to two decimals share one entry, drawn with the first scale asked for:
    // 1.148 and 1.15 both end in @1.15.
    const QString key = name + u'@' + QString::number(scale, 'f', 2);
    auto found = cache.find(key);
    if (found == cache.end()) {
        std::shared_ptr<QSvgRenderer> loaded;
        QString drawing = QString::fromUtf8(source(name));
        if (!drawing.isEmpty()) {
            QString scaled;
            qsizetype copied = 0;
            // Copies the text between the widths unchanged and puts a scaled number in place of
            // each span; the rest follows after the loop.
            for (const auto& [start, end] : strokeWidths(drawing)) {
                scaled += QStringView(drawing).sliced(copied, start - copied);
                scaled += QString::number(QStringView(drawing).sliced(start, end - start).toDouble() * scale,
                                          'f', 3);
                copied = end;
            }
            scaled += QStringView(drawing).sliced(copied);
            loaded = std::make_shared<QSvgRenderer>(scaled.toUtf8());
            if (!loaded->isValid()) {
                loaded.reset();
            }
        }
        found = cache.insert(key, loaded);
    }
    return found->get();
}

} // namespace

// Gives the weight's factor, or more where the thinnest line would fall below a text stem. A
// 1.5-unit line at 13 pixels is 1.5 × 13 / 24 = 0.81 pixels wide, so regular weight gives 1.2 /
// 0.81, about 1.48; at 24 pixels it is 1.5 wide and the factor stays 1. A drawing without strokes
// gets 1 at any weight.
double SymbolIcons::strokeScale(const QString& name, double pixelSize, QFont::Weight weight) {
    const double thinnest = thinnestStroke(name);
    if (thinnest <= 0 || pixelSize <= 0) {
        return 1;
    }
    const double factor = weightFactor(weight);
    // A regular stem of a 13-pixel text face is about 1.2 pixels wide.
    const double smallest = 1.2 * factor;
    const double drawn = thinnest * pixelSize / grid * factor;
    return drawn >= smallest ? factor : smallest / (thinnest * pixelSize / grid);
}

bool SymbolIcons::has(const QString& name) {
    return renderer(name, 1) != nullptr;
}

QStringList SymbolIcons::names() {
    QStringList result;
    const QStringList files =
        QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& file : files) {
        // Drops the four characters of ".svg", leaving the name that the other methods take.
        result.append(file.chopped(4));
    }
    result.sort();
    return result;
}

QImage SymbolIcons::image(const QString& name, const QColor& tint, const QSizeF& size, qreal devicePixelRatio,
                          QFont::Weight weight) {
    // Rounding up keeps a fractional size from being cut: 13 at a ratio of 1.5 needs 20 pixels.
    const QSize pixels(int(std::ceil(size.width() * devicePixelRatio)),
                       int(std::ceil(size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // From here the painter works in logical units, so the drawing is placed by size and not by
    // pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    // The shorter side decides the scale, as the drawing is fitted inside size with its
    // proportions kept.
    QSvgRenderer* svg = renderer(name, strokeScale(name, std::min(size.width(), size.height()), weight));
    if (svg == nullptr || pixels.isEmpty()) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg->setAspectRatioMode(Qt::KeepAspectRatio);
    svg->render(&painter, QRectF(QPointF(0, 0), size));
    // Keeps the drawing's coverage and replaces its colours, so smooth edges stay smooth in the
    // tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), size), tint);
    return image;
}

void SymbolIcons::paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& tint,
                        QFont::Weight weight) {
    // Rendering at the target's own pixel ratio keeps the picture sharp on dense screens.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage picture = image(name, tint, rect.size(), ratio, weight);
    painter.drawImage(rect.topLeft(), picture);
}

} // namespace tolm
