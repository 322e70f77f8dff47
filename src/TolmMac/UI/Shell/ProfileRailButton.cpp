/*
 * Shows the user's avatar as a checkable button and opens the profile page or the account menu
 * from it. A click does not select the button itself: it sets the page on the model, and the
 * selection arrives separately through setSelected(). User and image changes in the model lead to
 * refreshAvatar(), while the button paints just the plate behind the avatar, which is a child
 * widget. The model is held by reference and must outlive the button.
 */
#include "TolmMac/UI/Shell/ProfileRailButton.h"

#include "TolmMac/UI/Components/AssistiveToggle.h"
#include "TolmMac/UI/Components/Avatar.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/AccountActions.h"
#include "TolmMac/UI/Shell/RailButtonStyle.h"
#include "TolmMac/UI/Shell/ShellModel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace tolm {

namespace {

constexpr int side = 44;
constexpr double avatarSide = 28;

std::optional<AvatarUser> avatarUser(const std::optional<AuthUser>& user) {
    if (!user) {
        return std::nullopt;
    }
    return AvatarUser{user->displayName(), user->initials()};
}

} // namespace

ProfileRailButton::ProfileRailButton(ShellModel& model, QWidget* parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_avatar(new Avatar(avatarUser(model.user()), avatarSide, model.profileImage(), this)) {
    setObjectName(QStringLiteral("navigation.profile"));
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Profile"));
    setAccessibleName(QStringLiteral("Profile"));
    setAccessibleDescription(
        QStringLiteral("Shows your profile; the context menu holds the account actions"));
    // Clicks and hovering must reach the button beneath, not stop at the picture.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatar->setFocusPolicy(Qt::NoFocus);
    m_avatar->setFixedSize(int(avatarSide), int(avatarSide));
    // Centres the picture: (44 - 28) / 2 leaves 8 on each side.
    m_avatar->move((side - int(avatarSide)) / 2, (side - int(avatarSide)) / 2);
    connect(this, &QAbstractButton::clicked, this, [this] { m_model.setPage(AppPage::profile); });
    AssistiveToggle::actsAsClick(*this, [this] { return m_selected; });
    connect(&model, &ShellModel::userChanged, this, &ProfileRailButton::refreshAvatar);
    connect(&model, &ShellModel::profileImageChanged, this, &ProfileRailButton::refreshAvatar);
    Theme::bind(this, [this] { update(); });
}

void ProfileRailButton::refreshAvatar() {
    m_avatar->setUser(avatarUser(m_model.user()));
    m_avatar->setImage(m_model.profileImage());
}

void ProfileRailButton::setSelected(bool selected) {
    if (m_selected == selected) {
        return;
    }
    // Set before setChecked(), which emits toggled at once, so a listener that asks for the
    // selection gets the new value.
    m_selected = selected;
    setChecked(selected);
    update();
}

QMenu* ProfileRailButton::accountMenu(QWidget* parent) {
    return AccountActions::menu(m_model, parent);
}

QSize ProfileRailButton::sizeHint() const {
    return QSize(side, side);
}

// Left empty so that a click does not flip the check; setSelected() does that.
void ProfileRailButton::nextCheckState() {}

void ProfileRailButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ProfileRailButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ProfileRailButton::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = accountMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu key has no useful pointer position, so the menu then opens at the button's top
    // right corner.
    const QPoint at =
        event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(side, 0));
    menu->popup(at);
}

void ProfileRailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    RailButtonStyle::paintPlate(painter, QRectF(0, 0, side, side), m_selected || isDown(), m_hovering,
                                hasFocus());
}

} // namespace tolm
