/*
 * Serves the first-run flow from the application model, reaching through it to the assistants, the
 * notifier and the login item where those do the work. State is read afresh at each call, and
 * three of the model's signals are passed on to say when to read again.
 */
#include "TolmMac/Wiring/AppModelOnboarding.h"

#include "Platform/Notifier.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/InstalledAssistants.h"
#include "TolmMac/App/LoginItem.h"
#include "TolmMac/Support/DetachedTask.h"

namespace tolm {

AppModelOnboarding::AppModelOnboarding(AppModel& model, QObject* parent)
    : OnboardingModel(parent)
    , m_model(model) {
    connect(&model, &AppModel::userChanged, this, &OnboardingModel::userChanged);
    connect(&model, &AppModel::installsChanged, this, &OnboardingModel::installsChanged);
    connect(&model, &AppModel::openAtLoginChanged, this, &OnboardingModel::openAtLoginChanged);
}

bool AppModelOnboarding::signedIn() const {
    return m_model.user().has_value();
}

AssistantInstalls AppModelOnboarding::installs() const {
    return m_model.installs();
}

void AppModelOnboarding::detectAssistants() {
    m_model.assistants().detect();
}

// The task goes back to the caller, who can await it; connectThisMac() instead hands its task to
// runDetached and leaves nothing to wait for.
QCoro::Task<> AppModelOnboarding::refresh() {
    return m_model.refresh();
}

QCoro::Task<> AppModelOnboarding::startAutomaticSetup() {
    return m_model.startAutomaticSetup();
}

void AppModelOnboarding::connectThisMac() {
    runDetached(&m_model, [&model = m_model] { return model.connectThisMac(); });
}

bool AppModelOnboarding::openAtLogin() const {
    return m_model.openAtLogin();
}

// Calls the model's setter only; the login item itself is reached from registerLoginItem().
void AppModelOnboarding::setOpenAtLogin(bool open) {
    m_model.setOpenAtLogin(open);
}

bool AppModelOnboarding::notificationsAvailable() const {
    return m_model.services().notifier.available();
}

void AppModelOnboarding::requestNotificationPermission() {
    m_model.services().notifier.requestPermission();
}

void AppModelOnboarding::registerLoginItem() {
    m_model.loginItem().registerWanted();
}

// The page is set to home whatever it was before.
void AppModelOnboarding::complete() {
    m_model.setOnboardingComplete(true);
    m_model.setPage(AppPage::home);
}

} // namespace tolm
