#pragma once

#include <QPointer>
#include <QScrollArea>

namespace tolm {

class ProfileFeed;

// Who is signed in, the usage figures this Mac keeps and the account's linked Macs. It has no controls of
// its own; the shell may hand it the account menu for its top trailing corner.
class ProfilePage final : public QScrollArea {
    Q_OBJECT

public:
    explicit ProfilePage(ProfileFeed& feed, QWidget* accountMenu = nullptr, QWidget* parent = nullptr);

    // Builds the content again from the feed; the feed's change signal calls it.
    void reload();

private:
    QWidget* identity() const;
    QWidget* figures() const;
    QWidget* linkedMacs() const;

    ProfileFeed& m_feed;
    QPointer<QWidget> m_accountMenu;
};

} // namespace tolm
