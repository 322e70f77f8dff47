/*
 * Chooses what fills the window from the model's state: a starting mark, the first-run flow or the
 * main shell, with search, a notice and the launch splash laid over them. Model signals lead to
 * apply(), which can run at any time because it builds just what is missing and discards what no
 * longer belongs. It sets m_layer and the base widgets first, since applySearch() and
 * followNotice() depend on them. Changes made by the user go back into the model, whose signals
 * then update the view. The model, pages, clock and timers are held by reference and must outlive
 * this view.
 */
#include "TolmMac/UI/Shell/RootView.h"

#include "TolmMac/UI/Components/AccessibilityHiding.h"
#include "TolmMac/UI/Components/LaunchSplashView.h"
#include "TolmMac/UI/Components/NoticeToast.h"
#include "TolmMac/UI/Components/TolmMarkView.h"
#include "TolmMac/UI/Components/VisualEffectBackground.h"
#include "TolmMac/UI/Shell/MainShell.h"
#include "TolmMac/UI/Shell/ShellModel.h"
#include "TolmMac/UI/Shell/ShellPages.h"

#include <QGridLayout>

namespace tolm {

namespace {

constexpr int toastBottomPadding = 22;

// Empty when nobody is signed in.
std::optional<QString> userId(const ShellModel& model) {
    const std::optional<AuthUser> user = model.user();
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

template <typename T> void discard(QPointer<T>& widget) {
    if (widget) {
        // Hidden at once but deleted later, so a widget can be discarded from its own handler. The
        // pointer is cleared by hand because QPointer stays set until the deletion, and apply()
        // would take the dying widget for a live one.
        widget->hide();
        widget->deleteLater();
    }
    widget = nullptr;
}

} // namespace

RootView::RootView(ShellModel& model, ShellPages& pages, const Clock& clock, TimerFactory& timers,
                   QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_pages(pages)
    , m_clock(clock)
    , m_timers(timers)
    , m_background(new VisualEffectBackground(Theme::Name::sidebar, this))
    , m_content(new QWidget(this))
    , m_userId(userId(model)) {
    setObjectName(QStringLiteral("rootView"));
    setMinimumSize(minimumWidth, minimumHeight);
    m_content->setObjectName(QStringLiteral("rootContent"));
    AccessibilityHiding::holdHideableChildren(this);
    AccessibilityHiding::holdHideableChildren(m_content);
    // The layers share cell 0, 0 of this grid, so they overlap instead of sitting side by side.
    auto* layers = new QGridLayout(m_content);
    layers->setContentsMargins(0, 0, 0, 0);

    for (auto signal : {&ShellModel::accountChanged, &ShellModel::needsOnboardingChanged,
                        &ShellModel::showingChatSearchChanged, &ShellModel::launchSplashFinishedChanged}) {
        connect(&model, signal, this, &RootView::apply);
    }
    connect(&model, &ShellModel::userChanged, this, &RootView::followUser);
    connect(&model, &ShellModel::noticeChanged, this, &RootView::followNotice);
    // The signals tell of later changes, so the present state has to be applied once here.
    apply();
}

RootView::~RootView() = default;

void RootView::followUser() {
    const std::optional<QString> now = userId(m_model);
    // Compares ids, so a new name or picture for the same user leaves the search open; signing out
    // or switching user closes it.
    if (now == m_userId) {
        return;
    }
    m_userId = now;
    m_model.setShowingChatSearch(false);
}

void RootView::apply() {
    auto* layers = static_cast<QGridLayout*>(m_content->layout());
    // Loading comes first: while the account is being restored, the onboarding answer is not
    // consulted.
    const Layer layer = m_model.accountLoading()    ? Layer::restoring
                        : m_model.needsOnboarding() ? Layer::onboarding
                                                    : Layer::shell;
    m_layer = layer;
    if (layer == Layer::restoring) {
        if (!m_mark) {
            m_mark = new TolmMarkView(44, Theme::Name::ink, true, m_content);
            m_mark->setObjectName(QStringLiteral("restoringMark"));
            m_mark->setAccessibleName(QStringLiteral("Tolm is starting"));
            layers->addWidget(m_mark, 0, 0, Qt::AlignCenter);
        }
    } else {
        discard(m_mark);
    }
    if (layer == Layer::onboarding) {
        if (!m_onboarding) {
            m_onboarding = m_pages.onboarding(m_content);
            layers->addWidget(m_onboarding, 0, 0);
            m_onboarding->show();
        }
    } else {
        discard(m_onboarding);
    }
    if (layer == Layer::shell) {
        if (!m_shell) {
            m_shell = new MainShell(m_model, m_pages, m_timers, m_content);
            layers->addWidget(m_shell, 0, 0);
            m_shell->show();
        }
    } else {
        discard(m_shell);
    }
    applySearch();
    followNotice();
    applySplash();
}

void RootView::followNotice() {
    // A notice that comes while the first-run flow shows (a sign-out, a keychain that cannot be read) is
    // shown there and then, not kept for the shell.
    const std::optional<Notice> notice =
        m_layer == Layer::onboarding ? m_model.notice() : std::optional<Notice>();
    if (!notice) {
        discard(m_onboardingToast);
        return;
    }
    if (m_onboardingToast) {
        m_onboardingToast->setNotice(MainShell::toastNotice(*notice));
    } else {
        m_onboardingToast = new NoticeToast(MainShell::toastNotice(*notice), m_timers, m_content);
        // Dismissing just clears the model's notice; the toast goes when noticeChanged brings
        // followNotice() back with nothing to show.
        connect(m_onboardingToast, &NoticeToast::dismissRequested, &m_model,
                [model = &m_model] { model->setNotice(std::nullopt); });
        m_onboardingToast->setObjectName(QStringLiteral("onboardingNotice"));
        m_onboardingToast->show();
    }
    m_onboardingToast->raise();
    placeOnboardingToast();
}

void RootView::placeOnboardingToast() {
    if (!m_onboardingToast) {
        return;
    }
    const QSize hint = m_onboardingToast->sizeHint();
    // In content 500 wide, a toast that asks for 600 gets 460 and starts at 250 - 230 = 20, which
    // leaves 20 on each side.
    const QSize size(std::min(hint.width(), m_content->width() - 40), hint.height());
    m_onboardingToast->setGeometry(m_content->width() / 2 - size.width() / 2,
                                   m_content->height() - toastBottomPadding - size.height(), size.width(),
                                   size.height());
}

void RootView::applySearch() {
    const bool showing = m_layer == Layer::shell && m_model.showingChatSearch();
    if (showing && !m_search) {
        // Read before the search is built and the shell disabled, as both can move the focus. A
        // widget outside the shell is not remembered.
        QWidget* focused = window()->focusWidget();
        m_focusBeforeSearch = m_shell && m_shell->isAncestorOf(focused) ? focused : nullptr;
        m_search = m_pages.chatSearch(m_content);
        // The pages may return no search widget; the shell then stays enabled.
        if (m_search) {
            static_cast<QGridLayout*>(m_content->layout())->addWidget(m_search, 0, 0);
            m_search->show();
            m_search->raise();
        }
    } else if (!showing && m_search) {
        // The panel may be closing itself from one of its own handlers.
        discard(m_search);
    }
    if (m_shell) {
        // Beneath the panel the shell takes no clicks, keys or focus, and screen readers do not find it.
        m_shell->setEnabled(!m_search);
        AccessibilityHiding::setHidden(m_shell, m_search != nullptr);
    }
    if (!m_search && m_focusBeforeSearch) {
        // The shell was enabled again just above, which has to come first because a disabled
        // widget cannot take focus. If the shell itself was discarded, its widgets are hidden and
        // are skipped here.
        if (m_focusBeforeSearch->isVisible() && m_focusBeforeSearch->isEnabled()) {
            m_focusBeforeSearch->setFocus(Qt::OtherFocusReason);
        }
        m_focusBeforeSearch = nullptr;
    }
}

void RootView::applySplash() {
    const bool playing = !m_model.launchSplashFinished();
    // The content is built beneath the splash but cannot be used until it ends. The splash is a
    // child of this view, not of the content, so it stays enabled.
    m_content->setEnabled(!playing);
    AccessibilityHiding::setHidden(m_content, playing);
    if (!playing) {
        discard(m_splash);
        return;
    }
    const bool ready = !m_model.accountLoading();
    if (!m_splash) {
        m_splash = new LaunchSplashView(ready, m_clock, m_timers, this);
        m_splash->setGeometry(rect());
        // The model's change signal runs apply() again, and that removes the splash.
        connect(m_splash, &LaunchSplashView::finished, this,
                [this] { m_model.setLaunchSplashFinished(true); });
        m_splash->show();
        m_splash->raise();
        m_splash->setFocus();
    } else {
        // A later apply() tells the running splash when the account has loaded, without restarting
        // it.
        m_splash->setReady(ready);
    }
}

void RootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    // Must precede placing the toast, which is measured against the content's new size.
    m_content->setGeometry(rect());
    placeOnboardingToast();
    if (m_splash) {
        m_splash->setGeometry(rect());
    }
}

} // namespace tolm
