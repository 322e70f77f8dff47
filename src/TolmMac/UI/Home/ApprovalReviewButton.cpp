#include "TolmMac/UI/Home/ApprovalReviewButton.h"

#include "TolmCore/AssistantProvider.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Sessions/ElidedLabel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tolm {

ApprovalReviewButton::ApprovalReviewButton(const PendingDecision& decision, QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QStringLiteral("Review: ") + decision.decision.title);
    setAccessibleDescription(AssistantProviders::displayName(decision.provider));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 5, 8, 5);
    layout->setSpacing(8);
    layout->addWidget(new ProviderGlyph(decision.provider, 18, this), 0, Qt::AlignVCenter);
    auto* title =
        new ElidedLabel(decision.decision.title, 12.5, Theme::Name::ink, QFont::Normal, Qt::ElideRight, this);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title, 1, Qt::AlignVCenter);
    auto* review = new ElidedLabel(QStringLiteral("Review"), 12.5, Theme::Name::accent, QFont::Medium,
                                   Qt::ElideNone, this);
    review->setObjectName(QStringLiteral("review"));
    review->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    review->setFixedWidth(review->sizeHint().width());
    layout->addWidget(review, 0, Qt::AlignVCenter);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QSize ApprovalReviewButton::sizeHint() const {
    return layout()->sizeHint();
}

void ApprovalReviewButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_hovering || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? Theme::selection() : Theme::hover());
        painter.drawRoundedRect(bounds, 8, 8);
    }
    if (hasFocus()) {
        FocusRing::paint(painter, bounds, 8);
    }
}

void ApprovalReviewButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ApprovalReviewButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tolm
