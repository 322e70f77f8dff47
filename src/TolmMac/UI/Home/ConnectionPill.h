#pragma once

#include "TolmMac/App/LinkState.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

class QHBoxLayout;

namespace tolm {

class HomeFeed;
class StatusDot;
class ElidedLabel;
class ThemedLabel;

// A capsule with a status dot, this Mac's name and the link state in words; its tooltip is the last
// snapshot error when there is one.
class ConnectionPill final : public QWidget {
    Q_OBJECT

public:
    explicit ConnectionPill(HomeFeed& feed, QWidget* parent = nullptr);

    static QString words(const LinkState& link);
    static Theme::Name dotColor(const LinkState& link);
    static bool pulses(const LinkState& link);

    StatusDot* dot() const { return m_dot; }

    // The widest the Mac's name is drawn; longer names are cut with an ellipsis.
    static constexpr int mostNameWidth = 240;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    HomeFeed& m_feed;
    QHBoxLayout* m_layout;
    StatusDot* m_dot = nullptr;
    ElidedLabel* m_name;
    ThemedLabel* m_words;
};

} // namespace tolm
