/*
 * Draws the profile page as one column and builds it anew at each change the feed announces.
 * reload makes a fresh content widget, fills it from identity, figures and linkedMacs, and then
 * swaps it in, which destroys the former content. Those three only read the feed and return new
 * widgets that the column takes over. The account menu is the one widget that lives across
 * rebuilds, so it has to move to the new content before the swap. The feed is held by reference
 * and must outlive the page.
 */
#include "TolmMac/UI/Settings/ProfilePage.h"

#include "TolmMac/UI/Components/Avatar.h"
#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"
#include "TolmMac/UI/Settings/FigureStrip.h"
#include "TolmMac/UI/Settings/ProfileFeed.h"
#include "TolmMac/UI/Settings/ProfileFigures.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

namespace {

constexpr int contentWidth = 760;

QString deviceState(const MacDevice& device) {
    // Approval is tested first, so a device that waits for it reads as waiting whether or not it
    // is connected.
    if (device.pendingApproval) {
        return QStringLiteral("Waiting for approval");
    }
    return device.connected ? QStringLiteral("Online") : QStringLiteral("Offline");
}

// Caps the width and hands the same widget back, so the call can wrap a new expression.
QWidget* limited(QWidget* widget) {
    widget->setMaximumWidth(contentWidth);
    return widget;
}

} // namespace

// The feed's signals carry no data; each one leads to a full rebuild that reads every slice again.
// The last call draws the first content, as no signal need arrive before the page is shown.
ProfilePage::ProfilePage(ProfileFeed& feed, QWidget* accountMenu, QWidget* parent)
    : QScrollArea(parent)
    , m_feed(feed)
    , m_accountMenu(accountMenu) {
    setObjectName(QStringLiteral("profilePage"));
    setAccessibleName(QStringLiteral("Profile"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    ThinScrollBars::apply(this);
    for (const auto slice :
         {&ProfileFeed::userChanged, &ProfileFeed::pictureChanged, &ProfileFeed::statsChanged,
          &ProfileFeed::devicesChanged, &ProfileFeed::thisDeviceIdChanged}) {
        connect(&m_feed, slice, this, &ProfilePage::reload);
    }
    reload();
}

void ProfilePage::reload() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(28);

    auto* top = new QHBoxLayout;
    top->addStretch();
    // The guarded pointer turns null if the menu is destroyed elsewhere; the row then holds just
    // its stretch.
    if (m_accountMenu) {
        top->addWidget(m_accountMenu);
    }
    // Adding the row to the column makes the menu a child of the new content. This must come
    // before setWidget, which deletes the former content with all its children and would take the
    // menu along.
    column->addLayout(top);
    column->addWidget(identity(), 0, Qt::AlignHCenter);
    column->addWidget(figures());
    column->addWidget(linkedMacs());
    column->addStretch();

    // setWidget turns the widget's background fill on, so the fill can be switched off only after
    // this call.
    setWidget(content);
    // The panel behind shows through in either appearance.
    content->setAutoFillBackground(false);
}

QWidget* ProfilePage::identity() const {
    const std::optional<AuthUser> user = m_feed.user();
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);

    // Stays empty when nobody is signed in. The avatar is still made, the name falls back to the
    // application's, and the email line is left out, as it also is for a user without an email.
    std::optional<AvatarUser> avatarUser;
    if (user) {
        avatarUser = AvatarUser{user->displayName(), user->initials()};
    }
    auto* avatar = new Avatar(avatarUser, 120, m_feed.picture());
    avatar->setObjectName(QStringLiteral("profileAvatar"));
    column->addWidget(avatar, 0, Qt::AlignHCenter);

    auto* name = new ThemedLabel(user ? user->displayName() : QStringLiteral("Tolm"), 26, Theme::Name::ink,
                                 QFont::DemiBold);
    name->setObjectName(QStringLiteral("profileName"));
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name, 0, Qt::AlignHCenter);

    if (user && user->email) {
        auto* email = new ThemedLabel(*user->email, 14, Theme::Name::secondary);
        email->setObjectName(QStringLiteral("profileEmail"));
        email->setAlignment(Qt::AlignHCenter);
        column->addWidget(email, 0, Qt::AlignHCenter);
    }
    return block;
}

// Lays the figures out as equal tiles with a short divider between neighbours. The returned widget
// is a wrapper around the strip, not the strip itself.
QWidget* ProfilePage::figures() const {
    auto* strip = new FigureStrip;
    strip->setObjectName(QStringLiteral("profileFigures"));
    limited(strip);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QList<ProfileFigures::Figure> list = ProfileFigures::of(m_feed.stats(), m_feed.today());
    for (qsizetype index = 0; index < list.size(); ++index) {
        const ProfileFigures::Figure& figure = list[index];
        auto* tile = new QWidget;
        tile->setObjectName(QStringLiteral("figure%1").arg(index));
        // Joins both texts into one accessible name, label first, such as "Tasks sent: 12".
        tile->setAccessibleName(figure.label + QStringLiteral(": ") + figure.value);
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(4, 16, 4, 16);
        tileColumn->setSpacing(6);
        auto* value = new ThemedLabel(figure.value, 17, Theme::Name::ink, QFont::Medium);
        value->setObjectName(QStringLiteral("figureValue"));
        auto* label = new ThemedLabel(figure.label, 12.5, Theme::Name::secondary);
        label->setObjectName(QStringLiteral("figureLabel"));
        tileColumn->addWidget(value, 0, Qt::AlignHCenter);
        tileColumn->addWidget(label, 0, Qt::AlignHCenter);
        // The same stretch on each tile shares out spare width evenly, while the dividers get
        // none.
        row->addWidget(tile, 1);
        // No divider follows the last tile, so five figures get four dividers.
        if (index + 1 < list.size()) {
            auto* divider = new Divider(Qt::Vertical);
            divider->setFixedHeight(36);
            row->addWidget(divider, 0, Qt::AlignVCenter);
        }
    }
    // The strip stops growing at 760, and the wrapper takes the full width and centres it. In a
    // viewport 1000 wide the page margins leave 944, so 92 stay free on either side.
    auto* centred = new QWidget;
    auto* line = new QHBoxLayout(centred);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(strip);
    return centred;
}

// The section spans the page and centres a block of limited width, which holds the title and the
// card with one row for each device.
QWidget* ProfilePage::linkedMacs() const {
    auto* section = new QWidget;
    auto* centring = new QHBoxLayout(section);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* block = limited(new QWidget);
    centring->addWidget(block);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ThemedLabel(QStringLiteral("Your Macs"), 15, Theme::Name::ink, QFont::DemiBold));

    auto* card = new Card(6);
    card->setObjectName(QStringLiteral("profileMacs"));
    card->contentLayout()->setSpacing(0);
    column->addWidget(card);

    const QList<MacDevice> devices = m_feed.devices();
    // Returning here also protects the call to last() below, which needs a list with at least one
    // entry.
    if (devices.isEmpty()) {
        auto* empty = new ThemedLabel(QStringLiteral("No Macs are linked yet."), 13, Theme::Name::tertiary);
        empty->setObjectName(QStringLiteral("noMacs"));
        empty->setContentsMargins(12, 12, 12, 12);
        card->contentLayout()->addWidget(empty);
        return section;
    }
    const std::optional<QString> thisDevice = m_feed.thisDeviceId();
    const QString lastId = devices.last().id;
    for (const MacDevice& device : devices) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("deviceRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(12);
        line->addWidget(new SymbolView(QStringLiteral("laptopcomputer"), 13, Theme::Name::secondary));
        // Without a configured id no row is marked; the optional is tested before it is read.
        const QString name = thisDevice && *thisDevice == device.id
                                 ? device.name + QStringLiteral(" (this Mac)")
                                 : device.name;
        auto* nameLabel = new ThemedLabel(name, 13, Theme::Name::ink);
        nameLabel->setObjectName(QStringLiteral("deviceName"));
        line->addWidget(nameLabel);
        line->addStretch();
        auto* dot = new StatusDot(device.connected ? Theme::Name::success : Theme::Name::tertiary);
        dot->setObjectName(QStringLiteral("deviceDot"));
        line->addWidget(dot);
        auto* state = new ThemedLabel(deviceState(device), 13, Theme::Name::secondary);
        state->setObjectName(QStringLiteral("deviceState"));
        line->addWidget(state);
        row->setAccessibleName(name + QStringLiteral(", ") + deviceState(device));
        card->contentLayout()->addWidget(row);
        // The end is found by id and not by position, which counts on ids being unique in the
        // list: three Macs then get two dividers.
        if (device.id != lastId) {
            auto* divider = new Divider(Qt::Horizontal);
            divider->setObjectName(QStringLiteral("deviceDivider"));
            card->contentLayout()->addWidget(divider);
        }
    }
    return section;
}

} // namespace tolm
