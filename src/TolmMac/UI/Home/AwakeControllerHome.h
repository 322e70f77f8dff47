#pragma once

#include "TolmMac/UI/Home/HomeAwake.h"

namespace tolm {

class AwakeController;

// The home lid-closed card's view of the application's lid-closed controller.
class AwakeControllerHome final : public HomeAwake {
    Q_OBJECT

public:
    explicit AwakeControllerHome(AwakeController& controller, QObject* parent = nullptr);

    AwakeSettings settings() const override;
    bool holding() const override;
    std::optional<double> remaining() const override;
    void save(const AwakeSettings& settings) override;
    void evaluate() override;

private:
    AwakeController& m_controller;
};

} // namespace tolm
