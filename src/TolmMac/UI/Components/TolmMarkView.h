#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <optional>

class QVariantAnimation;

namespace tolm {

// The brand mark as a view, still or breathing: the top triangle brightens and swells while the lower two
// fade, and back, every 4.8 seconds. With reduced motion it stands still at full opacity.
class TolmMarkView final : public QWidget {
    Q_OBJECT

public:
    struct Layer {
        double opacity = 1;
        double scale = 1;
        friend bool operator==(const Layer&, const Layer&) = default;
    };

    // breath is the eased phase, 0 (phase false) to 1 (phase true).
    static std::array<Layer, 3> layers(bool animated, bool reduceMotion, double breath);

    TolmMarkView(double size, Theme::Name color = Theme::Name::ink, bool animated = false,
                 QWidget* parent = nullptr);

    void setColor(Theme::Name color);
    // A colour of its own instead of a theme colour.
    void setFixedColor(const QColor& color);
    bool isBreathing() const;
    // Renders show a chosen moment of the breath; 0 is the phase-false state.
    void setBreath(double breath);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double currentBreath() const;
    double markHeight() const;
    // Room above and below the mark, so that a breathing mark is never cut off at its fullest.
    double swellMargin() const;

    double m_size;
    Theme::Name m_color;
    std::optional<QColor> m_fixedColor;
    bool m_animated;
    QVariantAnimation* m_animation = nullptr;
    std::optional<double> m_renderBreath;
};

} // namespace tolm
