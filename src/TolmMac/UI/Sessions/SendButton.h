#pragma once

#include <QAbstractButton>

namespace tolm {

// The round send button of a composer: an upward arrow on the primary fill, named "Send".
class SendButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit SendButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(side, side); }

    static constexpr int side = 34;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolm
