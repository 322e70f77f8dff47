/*
 * Paints a provider's logo centred in a fixed square, either as it is or recoloured with the
 * theme's ink. The picture comes from the images shared through ProviderArtwork, and the colour is
 * read at each paint, so a repaint is enough to pick up a new one.
 */
#include "TolmMac/UI/Components/ProviderGlyph.h"

#include "TolmMac/UI/Components/ComponentAccessibility.h"
#include "TolmMac/UI/Components/ProviderArtwork.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>

#include <cmath>

namespace tolm {

ProviderGlyph::ProviderGlyph(AssistantProvider provider, double size, QWidget* parent)
    : QWidget(parent)
    , m_provider(provider)
    , m_size(size) {
    // The widget rounds up to whole pixels while painting keeps the exact size: 15.5 gives a
    // 16-pixel widget.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    ComponentAccessibility::install();
    setAccessibleName(AssistantProviders::displayName(provider));
    Theme::bind(this, [this] { update(); });
}

// Every provider other than Claude counts as a template and is painted from the Codex picture.
bool ProviderGlyph::isTemplate(AssistantProvider provider) {
    return provider != AssistantProvider::claude;
}

void ProviderGlyph::paintEvent(QPaintEvent*) {
    const QImage& source = isTemplate(m_provider) ? ProviderArtwork::codex() : ProviderArtwork::claude();
    if (source.isNull()) {
        return;
    }
    // A 100 by 50 picture at size 20 becomes 20 by 10, placed 5 down.
    QSizeF fitted = QSizeF(source.size()).scaled(QSizeF(m_size, m_size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((m_size - fitted.width()) / 2, (m_size - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isTemplate(m_provider)) {
        painter.drawImage(target, source);
        return;
    }
    QImage tinted = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&tinted);
    // SourceIn keeps the picture's alpha and replaces its colour. It works on a converted copy,
    // leaving the shared image unchanged.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), Theme::ink());
    tint.end();
    painter.drawImage(target, tinted);
}

} // namespace tolm
