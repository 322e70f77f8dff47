#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace tolm {

// The project's own pictures for the system symbol names the views use, drawn from SVG and tinted with one
// colour. An unknown name draws nothing. Like a symbol set in text, a symbol has a weight: its lines grow
// thicker from light to bold, and never thinner than a text stem of that weight at small sizes, so that a
// symbol beside medium text looks as strong as the text.
class SymbolIcons {
public:
    static bool has(const QString& name);
    static QStringList names();
    static QImage image(const QString& name, const QColor& tint, const QSizeF& size,
                        qreal devicePixelRatio = 1, QFont::Weight weight = QFont::Normal);
    static void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& tint,
                      QFont::Weight weight = QFont::Normal);
    // How much the drawing's own line widths grow for a weight at a size.
    static double strokeScale(const QString& name, double pixelSize, QFont::Weight weight);
};

} // namespace tolm
