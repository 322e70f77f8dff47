#pragma once

#include "TolmAwakeHelperKit/HoldAuthorizing.h"

#include <QSet>

namespace tolm {

// A fixed list of users who may hold, named on the command line in place of asking the policy kit.
class AllowedUsersAuthority final : public HoldAuthorizing {
public:
    explicit AllowedUsersAuthority(QSet<qint64> users)
        : m_users(std::move(users)) {}

    void authorize(const PeerCredentials& peer, std::function<void(bool)> done) override {
        done(m_users.contains(peer.uid));
    }

private:
    QSet<qint64> m_users;
};

} // namespace tolm
