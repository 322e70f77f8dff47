/*
 * Holds the shell's state in plain fields and sends each change through one compare-and-store
 * helper, so that repeating a value emits nothing. Actions that alter state, such as signing out,
 * record their name and then use the same setters as a test would. The placeholder pages below
 * need no model and are told apart by object name.
 */
#include "testsupport/UI/Shell/FakeShellModel.h"

#include "TolmMac/UI/Shell/PlaceholderPage.h"

namespace tolm {

namespace {

// Stores before returning true, so the caller emits with the new value already readable. Both
// arguments must have the same type, since T is deduced from each.
template <typename T> bool change(T& field, const T& value) {
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

} // namespace

void FakeShellModel::setShowingChatSearch(bool showing) {
    if (change(m_showingChatSearch, showing)) {
        Q_EMIT showingChatSearchChanged();
    }
}

void FakeShellModel::setLaunchSplashFinished(bool finished) {
    if (change(m_splashFinished, finished)) {
        Q_EMIT launchSplashFinishedChanged();
    }
}

void FakeShellModel::setPage(AppPage page) {
    if (change(m_page, page)) {
        Q_EMIT pageChanged();
    }
}

void FakeShellModel::setNotice(std::optional<Notice> notice) {
    if (change(m_notice, notice)) {
        Q_EMIT noticeChanged();
    }
}

void FakeShellModel::turnOffLidClosedMode() {
    actions.append(QStringLiteral("turnOffLidClosedMode"));
    // The setter emits awakeChanged only if the mode was on, while the action is recorded either
    // way.
    setAwakeHolding(false);
}

void FakeShellModel::signOut() {
    actions.append(QStringLiteral("signOut"));
    // The user goes first, so a directly connected userChanged slot still sees the old
    // needsOnboarding().
    setUser(std::nullopt);
    setNeedsOnboarding(true);
}

void FakeShellModel::setAccountLoading(bool loading) {
    if (change(m_loading, loading)) {
        Q_EMIT accountChanged();
    }
}

void FakeShellModel::setUser(const std::optional<AuthUser>& user) {
    if (change(m_user, user)) {
        // Loading changes emit accountChanged too; userChanged is for the user alone.
        Q_EMIT accountChanged();
        Q_EMIT userChanged();
    }
}

void FakeShellModel::setNeedsOnboarding(bool needed) {
    if (change(m_needsOnboarding, needed)) {
        Q_EMIT needsOnboardingChanged();
    }
}

void FakeShellModel::setUpdateOffered(bool offered) {
    if (change(m_updateOffered, offered)) {
        Q_EMIT updateChanged();
    }
}

void FakeShellModel::setPendingDecisionCount(int count) {
    if (change(m_pending, count)) {
        Q_EMIT pendingDecisionsChanged();
    }
}

void FakeShellModel::setAwakeHolding(bool holding) {
    if (change(m_holding, holding)) {
        Q_EMIT awakeChanged();
    }
}

void FakeShellModel::setProfileImage(const QImage& image) {
    if (change(m_image, image)) {
        Q_EMIT profileImageChanged();
    }
}

// The splash ends last, when user, loading and onboarding are already settled. On a fresh model
// accountChanged is emitted twice, once for the user and once for loading.
void FakeShellModel::showShell(const AuthUser& user) {
    setUser(user);
    setAccountLoading(false);
    setNeedsOnboarding(false);
    setLaunchSplashFinished(true);
}

QWidget* PlaceholderShellPages::page(AppPage page, QWidget* parent) {
    // Counts pages only; onboarding and the chat search panel leave it alone.
    ++pagesMade;
    auto* view = new PlaceholderPage(PlaceholderPage::pageTitle(page), parent);
    view->setObjectName(QStringLiteral("page.") + AppPages::rawValue(page));
    return view;
}

QWidget* PlaceholderShellPages::onboarding(QWidget* parent) {
    auto* view = new PlaceholderPage(PlaceholderPage::onboardingTitle(), parent);
    view->setObjectName(QStringLiteral("onboarding"));
    return view;
}

QWidget* PlaceholderShellPages::chatSearch(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("chatSearchPanel"));
    panel->setAccessibleName(QStringLiteral("Search chats"));
    return panel;
}

} // namespace tolm
