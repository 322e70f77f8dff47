/*
 * Shows one notice as a capsule and runs the wait that ends in dismissRequested. The constructor
 * and setNotice both pass the notice through applyNotice, which updates the symbol, the text and
 * the accessible name together. Showing the widget starts the wait and hiding it drops the wait,
 * with m_wait holding the current one. The toast does not hide itself here, so the receiver of the
 * signal has to act on it.
 */
#include "TolmMac/UI/Components/NoticeToast.h"

#include "TolmCore/TimerFactory.h"
#include "TolmMac/UI/Components/LineLimitedLabel.h"
#include "TolmMac/UI/Components/SymbolButton.h"
#include "TolmMac/UI/Components/SymbolView.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tolm {

NoticeToast::Look NoticeToast::look(ToastNotice::Tone tone) {
    switch (tone) {
    case ToastNotice::Tone::info:
        return {QStringLiteral("info.circle.fill"), Theme::Name::accent};
    case ToastNotice::Tone::success:
        return {QStringLiteral("checkmark.circle.fill"), Theme::Name::success};
    case ToastNotice::Tone::warning:
        return {QStringLiteral("exclamationmark.triangle.fill"), Theme::Name::warning};
    }
    // A new tone needs a case of its own above, since reaching this point is undefined behaviour.
    Q_UNREACHABLE();
    return {};
}

// The timer factory is kept by reference and used at each start of the wait, so it must outlive
// the toast's use.
NoticeToast::NoticeToast(const ToastNotice& notice, TimerFactory& timers, QWidget* parent)
    : QWidget(parent)
    , m_notice(notice)
    , m_timers(timers)
    , m_symbol(new SymbolView(look(notice.tone).symbol, 15, look(notice.tone).color))
    , m_text(new LineLimitedLabel(notice.text, 13, Theme::Name::ink, 3)) {
    setObjectName(QStringLiteral("noticeToast"));
    setMaximumWidth(maximumWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 11, 16, 11);
    row->setSpacing(10);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    auto* close =
        new SymbolButton(QStringLiteral("xmark"), 10, Theme::Name::tertiary, QStringLiteral("Dismiss"));
    close->setObjectName(QStringLiteral("noticeToast.dismiss"));
    close->setWeight(QFont::Bold);
    row->addWidget(close, 0, Qt::AlignVCenter);
    connect(close, &QAbstractButton::clicked, this, [this] {
        // The wait is dropped before the signal so that one dismissal by hand is not followed by a
        // second request from the timer.
        m_wait.reset();
        Q_EMIT dismissRequested();
    });
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.18 * 255)));
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 6);
    setGraphicsEffect(shadow);
    applyNotice();
    Theme::bind(this, [this] { update(); });
}

NoticeToast::~NoticeToast() = default;

// The ids are compared before m_notice is overwritten. A notice with the same id changes the
// content but does not extend a running wait, and a hidden toast leaves the start to showEvent.
void NoticeToast::setNotice(const ToastNotice& notice) {
    const bool another = notice.id != m_notice.id;
    m_notice = notice;
    applyNotice();
    if (another && isVisible()) {
        startWait();
    }
}

bool NoticeToast::isWaiting() const {
    return m_wait != nullptr && m_wait->isActive();
}

// When the natural width is above the limit, the height is asked for again at 560, because the
// narrower text may need more lines than the first hint allowed for.
QSize NoticeToast::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    if (hint.width() > maximumWidth) {
        hint = QSize(maximumWidth, layout()->heightForWidth(maximumWidth));
    }
    return hint;
}

void NoticeToast::applyNotice() {
    const Look current = look(m_notice.tone);
    m_symbol->setSymbol(current.symbol);
    m_symbol->setColor(current.color);
    m_text->setText(m_notice.text);
    setAccessibleName(m_notice.text);
}

// The callback holds a QPointer, which becomes null when the toast is destroyed, so a late call
// finds nothing to act on. Storing the new timer in m_wait replaces the earlier one.
void NoticeToast::startWait() {
    QPointer<NoticeToast> self(this);
    m_wait = m_timers.singleShot(dismissDelayMilliseconds, [self] {
        if (self == nullptr) {
            return;
        }
        self->m_wait.reset();
        Q_EMIT self->dismissRequested();
    });
}

void NoticeToast::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startWait();
}

// Showing the toast again begins a full new delay; the time already waited is not kept.
void NoticeToast::hideEvent(QHideEvent* event) {
    m_wait.reset();
    QWidget::hideEvent(event);
}

void NoticeToast::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Half the height as radius makes the ends semicircles. The border path is inset by half its
    // pen width so that the whole line falls inside the widget: at height 50 the fill has radius
    // 25 and the border 24.5.
    const double radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, Theme::raised());
    QPainterPath border;
    border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(border, QPen(Theme::line(), 1));
}

} // namespace tolm
