/*
 * Puts the rail beside a panel that holds the current page, and shows the model's notice as a
 * toast over the panel's foot. Page and notice both come from the model's signals, and a dismissed
 * toast clears the model's notice rather than removing itself. One animation drives m_toastShown
 * from 0 (hidden) to 1 (at rest), and placeToast() turns that value into position and opacity.
 * m_toast is the toast in use and m_leaving the one on its way out.
 */
#include "TolmMac/UI/Shell/MainShell.h"

#include "TolmMac/UI/Components/NoticeToast.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/IconRail.h"
#include "TolmMac/UI/Shell/PagePanel.h"
#include "TolmMac/UI/Shell/ShellModel.h"
#include "TolmMac/UI/Shell/ShellPages.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tolm {

namespace {

constexpr int toastBottomPadding = 22;

} // namespace

ToastNotice MainShell::toastNotice(const Notice& notice) {
    const auto tone = [&] {
        switch (notice.tone) {
        case Notice::Tone::success:
            return ToastNotice::Tone::success;
        case Notice::Tone::warning:
            return ToastNotice::Tone::warning;
        case Notice::Tone::info:
            break;
        }
        // Info is also the answer for a value that no case names.
        return ToastNotice::Tone::info;
    }();
    return ToastNotice{notice.id.toString(QUuid::WithoutBraces), tone, notice.text};
}

MainShell::MainShell(ShellModel& model, ShellPages& pages, TimerFactory& timers, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_pages(pages)
    , m_timers(timers)
    , m_rail(new IconRail(model, this))
    , m_area(new QWidget(this))
    , m_panel(new PagePanel(m_area))
    , m_toastMotion(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("mainShell"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_rail);
    layout->addWidget(m_area, 1);
    auto* areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 10, 10, 10);
    areaLayout->addWidget(m_panel);

    // A critically damped spring of 0.35 s settles in about this long.
    m_toastMotion->setDuration(320);
    m_toastMotion->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_toastMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_toastShown = value.toDouble();
        placeToast();
    });
    // Reached only when the motion runs to its end, since stop() does not emit it. After an
    // entrance m_leaving is null and only the resting value is set.
    connect(m_toastMotion, &QVariantAnimation::finished, this, [this] {
        if (m_leaving) {
            m_leaving->deleteLater();
            m_leaving = nullptr;
        }
        m_toastShown = 1;
    });

    // The toast sits on the panel's foot, wherever layout puts the panel.
    m_panel->installEventFilter(this);
    connect(&model, &ShellModel::pageChanged, this, &MainShell::showPage);
    connect(&model, &ShellModel::noticeChanged, this, &MainShell::followNotice);
    m_shownPage = model.page();
    m_panel->setPage(m_pages.page(m_shownPage, m_panel));
    // A notice may be set already. The shell is not visible yet, so its toast appears at rest,
    // without motion.
    followNotice();
}

QWidget* MainShell::currentPage() const {
    return m_panel->page();
}

void MainShell::showPage() {
    // Choosing the shown page again keeps its widget; a panel without a page is filled in any
    // case.
    if (m_model.page() == m_shownPage && m_panel->page()) {
        return;
    }
    m_shownPage = m_model.page();
    m_panel->setPage(m_pages.page(m_shownPage, m_panel));
    if (m_toast) {
        // The toast is a sibling of the panel, so it is raised again to stay above the new page.
        m_toast->raise();
    }
}

void MainShell::followNotice() {
    const std::optional<Notice> notice = m_model.notice();
    if (!notice) {
        if (m_toast) {
            animateToast(false);
        }
        return;
    }
    if (m_toast) {
        // Another notice replaces the one shown, in place.
        m_toast->setNotice(toastNotice(*notice));
        // The new text may need another size, so the toast is laid out again at the motion's
        // current point.
        placeToast();
        return;
    }
    m_toast = new NoticeToast(toastNotice(*notice), m_timers, m_area);
    // Only the model is changed here; the toast leaves when noticeChanged reaches followNotice().
    connect(m_toast, &NoticeToast::dismissRequested, &m_model,
            [model = &m_model] { model->setNotice(std::nullopt); });
    m_toast->show();
    m_toast->raise();
    animateToast(true);
}

void MainShell::animateToast(bool entering) {
    m_toastMotion->stop();
    // Stopping an exit midway skips the finished handler, so the toast that was leaving is deleted
    // here.
    if (m_leaving) {
        m_leaving->deleteLater();
        m_leaving = nullptr;
    }
    if (!entering) {
        // m_toast is emptied at once, so a notice that arrives during the exit gets a toast of its
        // own instead of changing the departing one.
        m_leaving = m_toast;
        m_toast = nullptr;
    }
    const double target = entering ? 1 : 0;
    // With reduced motion or a hidden shell the end state is applied directly: an entering toast
    // stands at rest, a leaving one is hidden and deleted.
    if (Theme::reduceMotion() || !isVisible()) {
        m_toastShown = 1;
        placeToast();
        if (m_leaving) {
            m_leaving->hide();
            m_leaving->deleteLater();
            m_leaving = nullptr;
        }
        return;
    }
    // An exit starts from the current value: a toast dismissed at 0.4 of its entrance goes from
    // 0.4 to 0 without a jump.
    m_toastMotion->setStartValue(entering ? 0.0 : m_toastShown);
    m_toastMotion->setEndValue(target);
    m_toastMotion->start();
}

void MainShell::placeToast() {
    // The leaving toast comes first, because during an exit the motion belongs to it.
    NoticeToast* toast = m_leaving ? m_leaving.data() : m_toast.data();
    if (!toast) {
        return;
    }
    const QSize hint = toast->sizeHint();
    // At least 20 stay free on each side: in a panel 500 wide, a toast that wants 600 gets 460.
    const QSize size(std::min(hint.width(), m_panel->width() - 40), hint.height());
    const QRect panel = m_panel->geometry();
    const int restingY = panel.bottom() - toastBottomPadding - size.height();
    const int hiddenY = panel.bottom() + 4;
    // With the panel's bottom at 589 and a toast 40 high, it rests at 527 and hides at 593;
    // halfway through the motion it is at 560.
    const int y = int(hiddenY + (restingY - hiddenY) * m_toastShown);
    toast->setGeometry(panel.center().x() - size.width() / 2, y, size.width(), size.height());
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect());
    if (m_toastShown < 1) {
        if (!fade) {
            fade = new QGraphicsOpacityEffect(toast);
            toast->setGraphicsEffect(fade);
        }
        fade->setOpacity(m_toastShown);
    } else if (fade) {
        // At rest the effect is removed, and Qt deletes it, so the toast is painted directly again
        // instead of through an offscreen image.
        toast->setGraphicsEffect(nullptr);
    }
}

bool MainShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placeToast();
    }
    // The event is only observed; the panel still receives it.
    return QWidget::eventFilter(watched, event);
}

void MainShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeToast();
}

} // namespace tolm
