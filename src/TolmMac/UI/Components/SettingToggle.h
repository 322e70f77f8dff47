#pragma once

#include <QWidget>

namespace tolm {

class Switch;
class ThemedLabel;

// A setting's name with its switch at the trailing end; the switch's accessible name is the title.
class SettingToggle final : public QWidget {
    Q_OBJECT

public:
    SettingToggle(const QString& title, bool on, QWidget* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    Switch* toggle() const { return m_switch; }

Q_SIGNALS:
    void toggled(bool on);

private:
    ThemedLabel* m_title;
    Switch* m_switch;
};

} // namespace tolm
