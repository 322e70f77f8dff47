#pragma once

#include <QWidget>

namespace tolm {

class AwakeControls;
class ThemedLabel;

// The readings lid-closed mode depends on: the lid, the battery, the temperature and the assistants.
class StatusStrip final : public QWidget {
    Q_OBJECT

public:
    explicit StatusStrip(AwakeControls& controls, QWidget* parent = nullptr);

    ThemedLabel* lidValue() const { return m_lid; }
    ThemedLabel* batteryValue() const { return m_battery; }
    ThemedLabel* temperatureValue() const { return m_temperature; }
    ThemedLabel* assistantsValue() const { return m_assistants; }

    void refresh();

private:
    AwakeControls& m_controls;
    ThemedLabel* m_lid;
    ThemedLabel* m_battery;
    ThemedLabel* m_temperature;
    ThemedLabel* m_assistants;
};

} // namespace tolm
