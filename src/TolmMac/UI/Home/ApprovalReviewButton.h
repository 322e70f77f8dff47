#pragma once

#include "TolmCore/PendingDecision.h"

#include <QAbstractButton>

namespace tolm {

// The plain button of the first waiting decision: its assistant's logo, its title and "Review".
class ApprovalReviewButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ApprovalReviewButton(const PendingDecision& decision, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovering = false;
};

} // namespace tolm
