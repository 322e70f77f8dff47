#pragma once

#include "TolmMac/Awake/LidSource.h"

#include <memory>

namespace tolm {

class TimerFactory;

// The lid on this machine: from the login manager over the system bus where it runs, else from the ACPI
// button tree. The choice is made at the first use, so that a start that never asks connects to nothing.
class LinuxLidSource final : public LidSource {
public:
    explicit LinuxLidSource(TimerFactory& timers);
    ~LinuxLidSource() override;

    std::optional<bool> property(LidProperty property) override;
    bool subscribe(std::function<void()> onMessage) override;
    void unsubscribe() override;

private:
    LidSource& chosen();

    TimerFactory& m_timers;
    std::unique_ptr<LidSource> m_chosen;
};

} // namespace tolm
