#pragma once

#include "TolmCore/MacSessionState.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace tolm {

// A state in words, after a coloured dot, on a faint capsule: a session's state, or any other look.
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
    explicit StatePill(const Look& look, QWidget* parent = nullptr);

    MacSessionState state() const { return m_state; }
    void setState(MacSessionState state);
    void setLook(const Look& look);
    const Look& currentLook() const { return m_look; }
    QString text() const { return m_look.text; }
    bool showsRing() const;
    void setPulseProgress(double progress);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A hidden widget's pulse stops, so that it wakes nothing.
    void hideEvent(QHideEvent* event) override;

private:
    void startPulse();
    void stopPulse();

    MacSessionState m_state = MacSessionState::offline;
    Look m_look;
    QVariantAnimation* m_animation = nullptr;
    std::optional<double> m_renderProgress;
};

} // namespace tolm
