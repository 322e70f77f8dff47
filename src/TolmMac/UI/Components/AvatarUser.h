#pragma once

#include <QString>

namespace tolm {

// What the picture of the signed-in user needs to know of them; the account model fills it from its user.
struct AvatarUser {
    QString displayName;
    QString initials;

    friend bool operator==(const AvatarUser&, const AvatarUser&) = default;
};

} // namespace tolm
