/*
 * Plays the splash with two independent timers: m_frames only repaints, while a chain of single
 * shots asks m_timing whether to open or finish. Progress comes from the clock and not from
 * counted frames, so hiding the widget, which stops the frames, does not delay the opening. The
 * timed end, Escape, a click and skip() all lead to finish(), which emits finished() one time.
 */
#include "TolmMac/UI/Components/LaunchSplashView.h"

#include "TolmCore/Clock.h"
#include "TolmCore/TimerFactory.h"
#include "TolmMac/UI/Components/ComponentAccessibility.h"
#include "TolmMac/UI/Components/LaunchSplashArtwork.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace tolm {

LaunchSplashView::LaunchSplashView(bool ready, const Clock& clock, TimerFactory& timers, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_timers(timers)
    , m_ready(ready)
    , m_reduceMotion(Theme::reduceMotion())
    , m_timing(double(clock.monotonicMilliseconds()) / 1000.0)
    , m_frames(new QTimer(this)) {
    setObjectName(QStringLiteral("launchSplash"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    ComponentAccessibility::install();
    setAccessibleName(QStringLiteral("Opening Tolm"));
    setAccessibleDescription(QStringLiteral("Press Escape to skip the animation."));
    connect(m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_frames->start(m_reduceMotion ? 1000 / 15 : 1000 / 60);
    connect(&Theme::notifier(), &Theme::changed, this, [this] {
        if (Theme::reduceMotion() != m_reduceMotion) {
            m_reduceMotion = Theme::reduceMotion();
            m_frames->setInterval(m_reduceMotion ? 1000 / 15 : 1000 / 60);
            restartLoop();
        }
    });
    // The first poll runs before the widget is shown, so the opaque paint attribute is already set
    // for the first frame.
    restartLoop();
}

LaunchSplashView::~LaunchSplashView() = default;

double LaunchSplashView::now() const {
    return double(m_clock.monotonicMilliseconds()) / 1000.0;
}

bool LaunchSplashView::isAnimating() const {
    return m_frames->isActive();
}

void LaunchSplashView::setReady(bool ready) {
    if (ready != m_ready) {
        m_ready = ready;
        // m_timing is kept, so the time already waited counts: becoming ready at 3.0 s opens the
        // splash in this very call.
        restartLoop();
    }
}

void LaunchSplashView::restartLoop() {
    // Like a task keyed by ready and the motion setting: a change starts the loop over, at once.
    m_poll.reset();
    if (!m_finished) {
        poll();
    }
}

void LaunchSplashView::poll() {
    const LaunchSplashTiming::Step step = m_timing.poll(now(), m_ready, m_reduceMotion);
    if (step == LaunchSplashTiming::Step::finished) {
        finish();
        return;
    }
    // Until the opening starts the splash covers the window with its own colour, so nothing beneath is
    // painted; the first frame then costs the splash alone.
    setAttribute(Qt::WA_OpaquePaintEvent, step == LaunchSplashTiming::Step::waiting);
    // Each shot schedules the next through poll(); the guarded pointer makes a shot that arrives
    // after the view is destroyed do nothing.
    QPointer<LaunchSplashView> self(this);
    m_poll = m_timers.singleShot(qint64(LaunchSplashTiming::pollSeconds * 1000), [self] {
        if (self != nullptr) {
            self->poll();
        }
    });
}

void LaunchSplashView::skip() {
    finish();
}

void LaunchSplashView::finish() {
    if (m_finished) {
        return;
    }
    // Set before the signal, so a slot that calls skip() or setReady() causes no second
    // finished(). This function touches no member after the emit.
    m_finished = true;
    m_poll.reset();
    m_frames->stop();
    Q_EMIT finished();
}

void LaunchSplashView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // One clock reading serves both values, so the elapsed time and the reveal belong to the same
    // instant.
    const double current = now();
    LaunchSplashArtwork::draw(painter, size(), current - m_timing.started(),
                              m_timing.reveal(current, m_reduceMotion), m_reduceMotion);
}

void LaunchSplashView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_finished && !m_frames->isActive()) {
        // Resumes with the interval set last, including one changed while the splash was hidden.
        m_frames->start();
    }
}

void LaunchSplashView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // No frames are drawn while the window is hidden; the opening still keeps its time.
    m_frames->stop();
}

void LaunchSplashView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        skip();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LaunchSplashView::mousePressEvent(QMouseEvent*) {
    skip();
}

bool LaunchSplashView::event(QEvent* event) {
    // Escape is also the cancel shortcut when another widget has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Accepting the override makes Qt send Escape as an ordinary key press rather than
            // trigger the shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace tolm
