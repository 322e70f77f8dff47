#pragma once

#include "TolmMac/UI/Onboarding/OnboardingView.h"
#include "testsupport/ManualClock.h"
#include "testsupport/UI/Awake/FakeAwakeControls.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/Onboarding/FakeOnboardingModel.h"
#include "testsupport/UI/Onboarding/FakeSignInModel.h"
#include "testsupport/UI/RequireChild.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>
#include <memory>

namespace tolm::testing {

// The first-run flow over fakes of every model it reads, in virtual time.
class OnboardingFixture : public ::testing::Test {
protected:
    // A stopped connector: the connect step starts nothing by itself.
    void SetUp() override { setup.setLink(LinkState::of(LinkState::Kind::stopped)); }

    OnboardingView& build() {
        view = std::make_unique<OnboardingView>(OnboardingViewModels{flow, signIn, setup, awake, clock});
        view->resize(1000, 760);
        view->show();
        return *view;
    }

    template <typename T = QAbstractButton> T* find(const char* name) const {
        return requireChild<T>(view, QLatin1String(name));
    }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    // Shown now, inside the view.
    bool showing(const char* name) const {
        QWidget* found = view->findChild<QWidget*>(QLatin1String(name));
        return found && found->isVisibleTo(view.get());
    }

    ManualClock clock;
    FakeOnboardingModel flow;
    FakeSignInModel signIn;
    FakeHomeFeed setup;
    FakeAwakeControls awake;
    std::unique_ptr<OnboardingView> view;
};

} // namespace tolm::testing
