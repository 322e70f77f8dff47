#pragma once

#include <QAbstractButton>

namespace tolm {

class Avatar;
class ShellModel;

// The user's picture at the foot of the rail: a click shows the profile page, a secondary click (or the
// menu key) opens the account actions.
class ProfileRailButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ProfileRailButton(ShellModel& model, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    Avatar* avatar() const { return m_avatar; }
    // Builds the account menu as it would open now; the caller owns it.
    QMenu* accountMenu(QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void nextCheckState() override;

private:
    void refreshAvatar();

    ShellModel& m_model;
    Avatar* m_avatar;
    bool m_selected = false;
    bool m_hovering = false;
};

} // namespace tolm
