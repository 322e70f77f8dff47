#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

#include <optional>

class QPainter;
class QVariantAnimation;

namespace tolm {

// A 7-point dot in a 14-point frame; while pulsing (and motion is allowed) a ring grows from it and fades,
// every 1.6 seconds.
class StatusDot final : public QWidget {
    Q_OBJECT

public:
    StatusDot(Theme::Name color, bool pulsing = false, QWidget* parent = nullptr);

    Theme::Name color() const { return m_color; }
    void setColor(Theme::Name color);
    bool isPulsing() const { return m_pulsing; }
    // Whether the ring is drawn now.
    bool showsRing() const;
    // Renders show a chosen moment of the pulse, 0 (small, opaque) to 1 (full size, clear).
    void setPulseProgress(double progress);

    static constexpr double frameSize = 14;
    static constexpr double dotSize = 7;
    // Draws a dot centred on centre; ringProgress empty draws no ring.
    static void paint(QPainter& painter, const QPointF& centre, const QColor& color,
                      std::optional<double> ringProgress);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A hidden widget's pulse stops, so that it wakes nothing.
    void hideEvent(QHideEvent* event) override;

private:
    Theme::Name m_color;
    bool m_pulsing;
    QVariantAnimation* m_animation = nullptr;
    std::optional<double> m_renderProgress;
};

} // namespace tolm
