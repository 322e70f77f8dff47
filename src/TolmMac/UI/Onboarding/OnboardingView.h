#pragma once

#include "TolmMac/UI/Onboarding/OnboardingViewModels.h"

#include <QWidget>

class QHBoxLayout;

namespace tolm {

class StepIndicator;
class ThemedLabel;

// The first-run flow: welcome, sign-in, connecting this computer, the assistants found on it, and
// lid-closed mode, under a header and over a step indicator. The step shown follows the account: without a
// user only welcome and sign-in can show, with one never less than the connect step.
class OnboardingView final : public QWidget {
    Q_OBJECT

public:
    enum class Step { welcome, signIn, connect, assistants, awake };
    static constexpr int stepCount = 5;

    explicit OnboardingView(OnboardingViewModels models, QWidget* parent = nullptr);

    static QString title(Step step);
    static Step current(Step stored, bool signedIn);

    Step currentStep() const { return m_shown; }
    QWidget* stepView() const { return m_view; }
    // The widest the step may grow.
    static int maximumStepWidth(Step step);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void moveTo(Step step);
    QWidget* makeView(Step step);
    void finish();

    OnboardingViewModels m_models;
    Step m_step = Step::welcome;
    Step m_shown = Step::welcome;
    ThemedLabel* m_title;
    QHBoxLayout* m_host;
    QWidget* m_view = nullptr;
    StepIndicator* m_indicator;
};

} // namespace tolm
