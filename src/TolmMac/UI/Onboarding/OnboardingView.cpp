/*
 * Runs the first-run flow by keeping one step widget alive at a time and replacing it when the
 * step to show changes. The step asked for and the step shown are held apart: the shown one is
 * worked out from the request and the sign-in state on each render. Steps report back by signal,
 * which either moves the request forward or finishes the flow, and a change of user leads to a
 * render as well.
 */
#include "TolmMac/UI/Onboarding/OnboardingView.h"

#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Onboarding/AssistantsStep.h"
#include "TolmMac/UI/Onboarding/AwakeStep.h"
#include "TolmMac/UI/Onboarding/ConnectStep.h"
#include "TolmMac/UI/Onboarding/OnboardingModel.h"
#include "TolmMac/UI/Onboarding/SignInStep.h"
#include "TolmMac/UI/Onboarding/StepIndicator.h"
#include "TolmMac/UI/Onboarding/WelcomeStep.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tolm {

OnboardingView::OnboardingView(OnboardingViewModels models, QWidget* parent)
    : QWidget(parent)
    , m_models(models) {
    setObjectName(QStringLiteral("onboarding"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(40, 44, 40, 0);
    header->addWidget(
        new ThemedLabel(QStringLiteral("Tolm for Mac"), 14, Theme::Name::ink, QFont::DemiBold, this));
    header->addStretch();
    m_title = new ThemedLabel({}, 12, Theme::Name::secondary, QFont::Normal, this);
    m_title->setObjectName(QStringLiteral("onboarding.title"));
    header->addWidget(m_title);
    layout->addLayout(header);

    layout->addSpacing(32);
    layout->addStretch(1);
    m_host = new QHBoxLayout;
    m_host->setContentsMargins(40, 0, 40, 0);
    // The step goes in between these two stretches, at index 1. With a stretch of 100 against 1 on
    // each side it takes nearly all the width until it reaches its maximum, and the rest is then
    // split evenly, which centres it.
    m_host->addStretch(1);
    m_host->addStretch(1);
    layout->addLayout(m_host);
    layout->addSpacing(32);
    layout->addStretch(1);

    m_indicator = new StepIndicator(stepCount, this);
    m_indicator->setObjectName(QStringLiteral("onboarding.indicator"));
    layout->addWidget(m_indicator, 0, Qt::AlignHCenter);
    layout->addSpacing(32);

    Theme::bind(this, [this] { update(); });
    connect(&m_models.flow, &OnboardingModel::userChanged, this, &OnboardingView::render);
    // The first step is built here because render builds one only when the step differs from the
    // one shown. A user who is already signed in starts at the connect step, as the stored welcome
    // is raised to it.
    m_shown = current(m_step, m_models.flow.signedIn());
    m_view = makeView(m_shown);
    m_host->insertWidget(1, m_view, 100);
    setFocus();
    render();
}

QString OnboardingView::title(Step step) {
    switch (step) {
    case Step::welcome:
        return QStringLiteral("Welcome");
    case Step::signIn:
        return QStringLiteral("Your account");
    case Step::connect:
        return QStringLiteral("Connect your Mac");
    case Step::assistants:
        return QStringLiteral("Your assistants");
    case Step::awake:
        return QStringLiteral("Lid-closed mode");
    }
    return {};
}

// The stored step is bounded, not changed. Signed out, a stored awake shows as signIn; signed in,
// a stored signIn shows as connect. A user who signs out on the last step therefore sees the
// sign-in, and returns to the last step after signing in again.
OnboardingView::Step OnboardingView::current(Step stored, bool signedIn) {
    if (!signedIn) {
        return stored == Step::welcome ? Step::welcome : Step::signIn;
    }
    return stored == Step::welcome || stored == Step::signIn ? Step::connect : stored;
}

int OnboardingView::maximumStepWidth(Step step) {
    return step == Step::signIn ? 360 : 460;
}

void OnboardingView::moveTo(Step step) {
    m_step = step;
    render();
}

void OnboardingView::render() {
    const Step step = current(m_step, m_models.flow.signedIn());
    // A render that leads to the same step keeps the existing widget, and with it whatever the
    // user has entered or started there.
    if (step != m_shown) {
        m_shown = step;
        QWidget* old = m_view;
        m_view = makeView(step);
        // The old step may be the sender of what led here.
        old->hide();
        old->deleteLater();
        // The old view is hidden and takes no space, so it can stay in the layout behind the new
        // one until it is deleted.
        m_host->insertWidget(1, m_view, 100);
        m_view->show();
        // A new step starts without a focused control; Tab enters it and Return works at once.
        setFocus();
    }
    m_title->setText(title(step));
    // The indicator gets the step's position counted from zero, so the order of the enumerators is
    // the order of the flow, and their number has to match stepCount.
    m_indicator->setCurrent(int(step), title(step));
}

QWidget* OnboardingView::makeView(Step step) {
    QWidget* view = nullptr;
    switch (step) {
    case Step::welcome: {
        auto* welcome = new WelcomeStep(this);
        connect(welcome, &WelcomeStep::started, this, [this] { moveTo(Step::signIn); });
        view = welcome;
        break;
    }
    case Step::signIn:
        // No signal is connected here: a successful sign-in changes the user, and the render that
        // follows moves on to the connect step.
        view = new SignInStep(m_models.signIn, this);
        break;
    case Step::connect: {
        auto* connectStep = new ConnectStep(m_models.flow, m_models.setup, this);
        connect(connectStep, &ConnectStep::next, this, [this] { moveTo(Step::assistants); });
        view = connectStep;
        break;
    }
    case Step::assistants: {
        auto* assistants = new AssistantsStep(m_models.flow, this);
        connect(assistants, &AssistantsStep::next, this, [this] { moveTo(Step::awake); });
        view = assistants;
        break;
    }
    case Step::awake: {
        auto* awake = new AwakeStep(m_models.flow, m_models.awake, m_models.timers, this);
        // Both "Not Now" and "Finish" arrive here, so the flow ends the same way with or without
        // the helper.
        connect(awake, &AwakeStep::done, this, &OnboardingView::finish);
        view = awake;
        break;
    }
    }
    view->setObjectName(QStringLiteral("onboarding.step"));
    view->setMaximumWidth(maximumStepWidth(step));
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return view;
}

// Permission and login item are asked for before the flow is marked complete, since completing
// opens the home page. The login choice is read only now, so its last setting counts.
void OnboardingView::finish() {
    OnboardingModel& model = m_models.flow;
    if (model.notificationsAvailable()) {
        model.requestNotificationPermission();
    }
    if (model.openAtLogin()) {
        model.registerLoginItem();
    }
    model.complete();
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel());
}

} // namespace tolm
