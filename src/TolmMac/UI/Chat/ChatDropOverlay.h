#pragma once

#include <QWidget>

namespace tolm {

// Shown over the composer while files or images that can be attached are dragged over it: the box's shape
// almost opaque, a dashed accent edge and "Drop files or images" in the middle. It takes no mouse or drag
// events, so the drop reaches the box and the editor beneath it.
class ChatDropOverlay final : public QWidget {
    Q_OBJECT

public:
    ChatDropOverlay(double radius, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
};

} // namespace tolm
