/*
 * Paints a provider's logo through a painter the caller supplies, choosing the picture and tint by
 * the same template rule as ProviderGlyph. Tinted copies are kept between calls, so repeated
 * painting in one colour only draws an image.
 */
#include "TolmMac/UI/Components/ProviderPicture.h"

#include "TolmMac/UI/Components/ProviderArtwork.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QHash>
#include <QPainter>

namespace tolm::ProviderPicture {

namespace {

// Tinting a template costs a full image pass; rows repaint often, so the tinted copy is kept per colour.
const QImage& tinted(const QImage& source, const QColor& tint) {
    // The key is the colour alone, so every call must pass the same source picture; paint keeps to
    // this by tinting only the Codex image. A second template picture would need to be part of the
    // key. Entries are not removed, and the map has no lock.
    static QHash<QRgb, QImage> cache;
    auto found = cache.find(tint.rgba());
    if (found == cache.end()) {
        QImage copy = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&copy);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(copy.rect(), tint);
        painter.end();
        found = cache.insert(tint.rgba(), copy);
    }
    return *found;
}

} // namespace

void paint(QPainter& painter, AssistantProvider provider, const QRectF& rect) {
    const bool shapeOnly = ProviderGlyph::isTemplate(provider);
    const QImage& source = shapeOnly ? ProviderArtwork::codex() : ProviderArtwork::claude();
    if (source.isNull()) {
        return;
    }
    const QSizeF fitted = QSizeF(source.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    // The logo is centred on the rectangle: a square logo in a 40 by 20 rectangle becomes 20 by 20
    // with 10 free on either side.
    const QRectF target(rect.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    // Saving and restoring keeps the render hint from affecting what the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, shapeOnly ? tinted(source, Theme::ink()) : source);
    painter.restore();
}

} // namespace tolm::ProviderPicture
