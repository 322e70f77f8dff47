#pragma once

namespace tolm {

class AwakeControls;
class HomeFeed;
class OnboardingModel;
class SignInModel;
class TimerFactory;

// The narrow models the first-run flow is built over; each outlives the flow.
struct OnboardingViewModels {
    OnboardingModel& flow;
    SignInModel& signIn;
    // This computer's link and the connector setup's progress.
    HomeFeed& setup;
    AwakeControls& awake;
    // Paces the lid-closed step's look at the helper.
    TimerFactory& timers;
};

} // namespace tolm
