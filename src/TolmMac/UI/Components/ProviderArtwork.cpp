/*
 * Reads logo pictures from the application's embedded resources and keeps one image per logo in a
 * function-local static, so callers share it by reference.
 */
#include "TolmMac/UI/Components/ProviderArtwork.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace tolm {

namespace {

constexpr int renderedSide = 256;

} // namespace

// A PNG takes precedence over an SVG of the same name. Once the PNG exists the SVG is not tried,
// even if decoding fails.
QImage ProviderArtwork::load(const QString& name) {
    const QString png = QStringLiteral(":/artwork/") + name + QStringLiteral(".png");
    if (QFile::exists(png)) {
        return QImage(png);
    }
    const QString svgPath = QStringLiteral(":/artwork/") + name + QStringLiteral(".svg");
    if (!QFile::exists(svgPath)) {
        return QImage();
    }
    QSvgRenderer svg(svgPath);
    if (!svg.isValid()) {
        return QImage();
    }
    QImage image(renderedSide, renderedSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before the drawing is laid over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    return image;
}

// The result of the first call stays for the life of the process, including an empty image.
const QImage& ProviderArtwork::claude() {
    static const QImage image = load(QStringLiteral("Claude"));
    return image;
}

const QImage& ProviderArtwork::codex() {
    static const QImage image = load(QStringLiteral("Codex"));
    return image;
}

const QImage& ProviderArtwork::google() {
    static const QImage image = load(QStringLiteral("Google"));
    return image;
}

} // namespace tolm
