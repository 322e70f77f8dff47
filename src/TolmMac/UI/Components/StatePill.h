#pragma once

#include "TolmCore/MacSessionState.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace tolm {

// A session's state in words, after a coloured dot, on a faint capsule.
class StatePill final : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QString text;
        Theme::Name dot;
        bool pulsing;
    };

    static Look look(MacSessionState state);

    explicit StatePill(MacSessionState state, QWidget* parent = nullptr);

    MacSessionState state() const { return m_state; }
    void setState(MacSessionState state);
    QString text() const { return look(m_state).text; }
    bool showsRing() const;
    void setPulseProgress(double progress);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startPulse();

    MacSessionState m_state;
    QVariantAnimation* m_animation = nullptr;
    std::optional<double> m_renderProgress;
};

} // namespace tolm
