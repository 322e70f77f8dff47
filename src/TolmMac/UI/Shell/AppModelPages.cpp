/*
 * Creates the shell's widgets and the adapters through which they read the application model. Each
 * method follows one order: make the adapters, pass them to the widget by reference, then make
 * them the widget's children. The widget thus owns its adapters, and the caller's parent owns the
 * widget.
 */
#include "TolmMac/UI/Shell/AppModelPages.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/UI/Awake/AwakePage.h"
#include "TolmMac/UI/Awake/ControllerAwakeControls.h"
#include "TolmMac/UI/Chat/AppModelChatSearchHost.h"
#include "TolmMac/UI/Chat/ChatSearchOverlay.h"
#include "TolmMac/UI/Chat/TolmChatSearchStore.h"
#include "TolmMac/UI/Home/AppModelHomeFeed.h"
#include "TolmMac/UI/Onboarding/AppModelOnboarding.h"
#include "TolmMac/UI/Onboarding/AppModelSignIn.h"
#include "TolmMac/UI/Onboarding/OnboardingView.h"
#include "TolmMac/UI/Shell/PlaceholderPage.h"

namespace tolm {

AppModelPages::AppModelPages(AppModel& model, TimerFactory& timers)
    : m_model(model)
    , m_timers(timers) {}

QWidget* AppModelPages::page(AppPage page, QWidget* parent) {
    if (page == AppPage::awake) {
        // Capturing this local reference binds the lambda to the model itself and not to this
        // factory, so the page does not need the factory to stay alive.
        AppModel& model = m_model;
        auto* controls = new ControllerAwakeControls(model.awake(), [&model] { return model.thisMacBusy(); });
        // A snapshot change is passed on as a change of the controls, the cue for listeners to ask
        // again whether this Mac is busy.
        QObject::connect(&model, &AppModel::snapshotChanged, controls, &AwakeControls::changed);
        auto* awakePage = new AwakePage(*controls, parent);
        // The page needs the controls in its constructor, so they can become its child only
        // afterwards.
        controls->setParent(awakePage);
        return awakePage;
    }
    // Every page but the lid-closed one gets a titled placeholder.
    return new PlaceholderPage(PlaceholderPage::pageTitle(page), parent);
}

QWidget* AppModelPages::onboarding(QWidget* parent) {
    auto* flow = new AppModelOnboarding(m_model);
    auto* signIn = new AppModelSignIn(m_model);
    auto* setup = new AppModelHomeFeed(m_model);
    // Here this Mac never counts as busy, unlike on the lid-closed page, which asks the model.
    auto* awake = new ControllerAwakeControls(m_model.awake(), [] { return false; });
    // The view receives references, so none of the four models may be deleted before it.
    auto* view = new OnboardingView(OnboardingViewModels{*flow, *signIn, *setup, *awake, m_timers}, parent);
    // Children go after the view's own destructor has run, so they outlive its steps.
    for (QObject* model : std::initializer_list<QObject*>{flow, signIn, setup, awake}) {
        model->setParent(view);
    }
    return view;
}

QWidget* AppModelPages::chatSearch(QWidget* parent) {
    // The store works on the model's chat, while the host is given the whole model.
    auto* store = new TolmChatSearchStore(m_model.chat());
    auto* host = new AppModelChatSearchHost(m_model);
    auto* overlay = new ChatSearchOverlay(*store, *host, m_timers, parent);
    // Both outlive the panel's own members: children go after its destructor has run.
    store->setParent(overlay);
    host->setParent(overlay);
    return overlay;
}

} // namespace tolm
