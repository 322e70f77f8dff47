#pragma once

#include "TolmMac/App/AppPage.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace tolm {

class ProfileRailButton;
class RailButton;
class ShellModel;
class UpdateButton;

// The narrow column at the window's left: one button per main page, the update arrow while a newer release
// is offered, and the user's picture at the foot. It follows the model's page, badges and flags.
class IconRail final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 64;

    explicit IconRail(ShellModel& model, QWidget* parent = nullptr);

    // The four page buttons, top to bottom.
    const QList<RailButton*>& pageButtons() const { return m_buttons; }
    RailButton* button(AppPage page) const;
    UpdateButton* updateButton() const { return m_update; }
    ProfileRailButton* profileButton() const { return m_profile; }

    static QString homeLabel() { return QStringLiteral("Home"); }

private:
    void followPage();
    void followBadges();

    ShellModel& m_model;
    QList<RailButton*> m_buttons;
    UpdateButton* m_update = nullptr;
    ProfileRailButton* m_profile = nullptr;
};

} // namespace tolm
