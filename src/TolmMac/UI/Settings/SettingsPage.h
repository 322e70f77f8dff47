#pragma once

#include <QScrollArea>

namespace tolm {

class LaunchAtLogin;
class SettingsModel;
class SettingToggle;

// The account, phone access, login item and version on one page; it changes things only through the model,
// apart from the login item, which it sets itself.
class SettingsPage final : public QScrollArea {
    Q_OBJECT

public:
    SettingsPage(SettingsModel& model, LaunchAtLogin& loginItem, QWidget* parent = nullptr);

    void reload();

    static inline const QString loginItemFailed =
        QStringLiteral("macOS did not change the login item. Try again from Applications.");

private:
    void changeLoginItem(bool on);

    SettingsModel& m_model;
    LaunchAtLogin& m_loginItem;
    bool m_launchAtLogin;
};

} // namespace tolm
