#pragma once

#include <QFrame>
#include <QImage>

namespace tolm {

// The popover of an image attachment: the file name above the whole image, fitted into 560 by 400 points.
// It closes on a click outside it or on Escape.
class ChatImagePreview final : public QFrame {
    Q_OBJECT

public:
    ChatImagePreview(const QString& name, const QImage& image, QWidget* parent = nullptr);

    // The size the image is drawn at, in points.
    QSize imageSize() const { return m_imageSize; }

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize m_imageSize;
};

} // namespace tolm
