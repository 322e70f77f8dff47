#pragma once

#include <QString>
#include <QtGlobal>

namespace tolm::PrivateLocalSocket {

// A local socket name only this user can take: in the user's private runtime folder when there is one,
// else a name carrying the user id.
QString serverName(const QString& base);
// The other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor);

} // namespace tolm::PrivateLocalSocket
