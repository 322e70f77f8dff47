#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace tolm {

// The project's own pictures for the system symbol names the views use, drawn from SVG and tinted with one
// colour. An unknown name draws nothing.
class SymbolIcons {
public:
    static bool has(const QString& name);
    static QStringList names();
    static QImage image(const QString& name, const QColor& tint, const QSizeF& size,
                        qreal devicePixelRatio = 1);
    static void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& tint);
};

} // namespace tolm
