#pragma once

#include "TolmMac/UI/Shell/ShellPages.h"

namespace tolm {

class AppModel;
class TimerFactory;

// The application's pages over the application model, each given the narrow models it reads.
class AppModelPages final : public ShellPages {
public:
    AppModelPages(AppModel& model, TimerFactory& timers);

    QWidget* page(AppPage page, QWidget* parent) override;
    QWidget* onboarding(QWidget* parent) override;
    QWidget* chatSearch(QWidget* parent) override;

private:
    AppModel& m_model;
    TimerFactory& m_timers;
};

} // namespace tolm
