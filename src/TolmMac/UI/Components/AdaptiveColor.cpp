/*
 * Picks the light or dark half of a colour pair and unpacks it into a QColor, asking Theme for the
 * look when the caller names none.
 */
#include "TolmMac/UI/Components/AdaptiveColor.h"

#include "TolmMac/UI/Components/Theme.h"

namespace tolm {

QColor AdaptiveColor::resolved(Appearance appearance) const {
    return appearance == Appearance::dark ? fromPacked(m_dark, m_darkAlpha)
                                          : fromPacked(m_light, m_lightAlpha);
}

QColor AdaptiveColor::resolved() const {
    return resolved(Theme::appearance());
}

QColor AdaptiveColor::fromPacked(quint32 value, double alpha) {
    // 0xFF8000 gives red 255/255 = 1, green 128/255, about 0.5, and blue 0. Bits above the lowest
    // 24 are masked off.
    return QColor::fromRgbF(float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                            float(value & 0xFF) / 255.0f, float(alpha));
}

} // namespace tolm
