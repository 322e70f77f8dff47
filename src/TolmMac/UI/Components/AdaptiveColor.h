#pragma once

#include "TolmMac/UI/Components/Appearance.h"

#include <QColor>
#include <QtGlobal>

namespace tolm {

// A colour with one value for the light look and one for the dark look, each a packed 0xRRGGBB sRGB value
// with its own alpha.
class AdaptiveColor {
public:
    constexpr AdaptiveColor(quint32 light, double lightAlpha, quint32 dark, double darkAlpha)
        : m_light(light)
        , m_lightAlpha(lightAlpha)
        , m_dark(dark)
        , m_darkAlpha(darkAlpha) {}

    QColor resolved(Appearance appearance) const;
    // Resolved for the look the application shows now.
    QColor resolved() const;

    static QColor fromPacked(quint32 value, double alpha);

private:
    quint32 m_light;
    double m_lightAlpha;
    quint32 m_dark;
    double m_darkAlpha;
};

} // namespace tolm
