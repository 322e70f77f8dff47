#pragma once

#include <QAbstractButton>

namespace tolm {

// The rail's download arrow, shown while a newer release of the application is offered.
class UpdateButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit UpdateButton(QWidget* parent = nullptr);

    static QString helpText() { return QStringLiteral("A new version of Tolm is available"); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolm
