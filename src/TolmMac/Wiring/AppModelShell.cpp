/*
 * Gives the main window's frame its state and actions from the application model, its profile
 * store and its awake controller. Reads are passed through at each call, and most signals are
 * relayed unfiltered; only the awake state is compared first. Web pages and mail both leave
 * through the one function given at construction. Actions that return tasks are started and not
 * awaited.
 */
#include "TolmMac/Wiring/AppModelShell.h"

#include "TolmMac/App/AccountFlows.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/ApplicationUpdate.h"
#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/Support/DetachedTask.h"

namespace tolm {

AppModelShell::AppModelShell(AppModel& model, OpenUrl openUrl, QString supportAddress, QObject* parent)
    : ShellModel(parent)
    , m_model(model)
    , m_openUrl(std::move(openUrl))
    , m_supportAddress(std::move(supportAddress))
    , m_holding(model.awake().holding()) {
    connect(&model, &AppModel::accountChanged, this, &ShellModel::accountChanged);
    connect(&model, &AppModel::userChanged, this, &ShellModel::userChanged);
    connect(&model, &AppModel::needsOnboardingChanged, this, &ShellModel::needsOnboardingChanged);
    connect(&model, &AppModel::showingChatSearchChanged, this, &ShellModel::showingChatSearchChanged);
    connect(&model, &AppModel::launchSplashFinishedChanged, this, &ShellModel::launchSplashFinishedChanged);
    connect(&model, &AppModel::pageChanged, this, &ShellModel::pageChanged);
    connect(&model, &AppModel::noticeChanged, this, &ShellModel::noticeChanged);
    connect(&model, &AppModel::updateChanged, this, &ShellModel::updateChanged);
    connect(&model, &AppModel::pendingDecisionsChanged, this, &ShellModel::pendingDecisionsChanged);
    connect(&model.profile(), &ProfileStore::imageChanged, this, &ShellModel::profileImageChanged);
    // The controller may signal without the holding state having changed. Comparing with m_holding
    // lets only real turns through: false then true emits awakeChanged() once, and a further true
    // emits nothing. Naming this object as the context ends the connection when it is destroyed.
    connect(&model.awake(), &AwakeController::holdingChanged, this, [this] {
        const bool holding = m_model.awake().holding();
        if (holding != m_holding) {
            m_holding = holding;
            Q_EMIT awakeChanged();
        }
    });
}

bool AppModelShell::accountLoading() const {
    // Only the loading kind counts, so false says nothing about whether somebody is signed in;
    // user() tells that.
    return m_model.account().kind == AccountState::Kind::loading;
}

std::optional<AuthUser> AppModelShell::user() const {
    return m_model.user();
}

bool AppModelShell::needsOnboarding() const {
    return m_model.needsOnboarding();
}

bool AppModelShell::showingChatSearch() const {
    return m_model.showingChatSearch();
}

void AppModelShell::setShowingChatSearch(bool showing) {
    m_model.setShowingChatSearch(showing);
}

bool AppModelShell::launchSplashFinished() const {
    return m_model.launchSplashFinished();
}

void AppModelShell::setLaunchSplashFinished(bool finished) {
    m_model.setLaunchSplashFinished(finished);
}

AppPage AppModelShell::page() const {
    return m_model.page();
}

void AppModelShell::setPage(AppPage page) {
    m_model.setPage(page);
}

std::optional<Notice> AppModelShell::notice() const {
    return m_model.notice();
}

void AppModelShell::setNotice(std::optional<Notice> notice) {
    m_model.setNotice(std::move(notice));
}

bool AppModelShell::updateOffered() const {
    return m_model.update().has_value();
}

int AppModelShell::pendingDecisionCount() const {
    // Qt's list size is wider than int, hence the explicit conversion.
    return int(m_model.pendingDecisions().size());
}

bool AppModelShell::awakeHolding() const {
    // Read from the controller and not from m_holding, which serves only to filter the signal.
    return m_model.awake().holding();
}

QImage AppModelShell::profileImage() const {
    return m_model.profile().image();
}

void AppModelShell::openDownloadPage() {
    m_openUrl(m_model.environment().downloadPageURL());
}

void AppModelShell::contactSupport() {
    // Mail goes through the same function as web pages, so the function passed in has to handle
    // mailto addresses too.
    m_openUrl(QUrl(QStringLiteral("mailto:") + m_supportAddress));
}

void AppModelShell::turnOffLidClosedMode() {
    AwakeController& awake = m_model.awake();
    // Works on a copy and changes two fields, so the other settings are kept. The mode becomes off
    // whatever it was, and until is cleared along with it.
    AwakeSettings settings = awake.settings();
    settings.mode = AwakeMode::off;
    settings.until.reset();
    awake.save(settings);
    // evaluate() is given no settings, so the changed ones have to be saved before it runs.
    awake.evaluate();
}

void AppModelShell::checkForUpdates() {
    // The update object is looked up inside the task's function, when that runs, and not at the
    // time of this call.
    runDetached(&m_model, [&model = m_model]() { return model.applicationUpdate().checkNow(); });
}

void AppModelShell::signOut() {
    runDetached(&m_model, [&flows = m_model.accountFlows()] { return flows.signOut(); });
}

void AppModelShell::refresh() {
    runDetached(&m_model, [&model = m_model] { return model.refresh(); });
}

} // namespace tolm
