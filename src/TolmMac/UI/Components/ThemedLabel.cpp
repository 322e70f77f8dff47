/*
 * Keeps a plain-text label's palette in step with one theme colour. The constructor binds
 * applyColor, which runs at once and again on a change of look, and setColor runs it directly for
 * a new colour.
 */
#include "TolmMac/UI/Components/ThemedLabel.h"

#include "TolmMac/UI/Components/Fonts.h"

namespace tolm {

ThemedLabel::ThemedLabel(const QString& text, double pixelSize, Theme::Name color, QFont::Weight weight,
                         QWidget* parent)
    : QLabel(parent)
    , m_color(color) {
    // Replaces QLabel's default of guessing the format from the content.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(Fonts::text(pixelSize, weight));
    setProperty("themeColor", Theme::nameText(color));
    Theme::bind(this, [this] { applyColor(); });
}

void ThemedLabel::setColor(Theme::Name color) {
    m_color = color;
    setProperty("themeColor", Theme::nameText(color));
    applyColor();
}

void ThemedLabel::applyColor() {
    // Starts from the current palette so that the roles not set here keep their values.
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, Theme::color(m_color));
    colors.setColor(QPalette::Text, Theme::color(m_color));
    colors.setColor(QPalette::Highlight, Theme::selection());
    setPalette(colors);
}

} // namespace tolm
