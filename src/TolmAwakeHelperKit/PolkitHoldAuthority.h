#pragma once

#include "TolmAwakeHelperKit/HoldAuthorizing.h"

#include <QDBusConnection>
#include <QObject>

namespace tolm {

// Asks the policy kit's authority whether the calling process may hold, for the project's own action
// (granted by default to the active local session's user). The process is named by its id and start
// time, so that a process id reused by another program is not taken for the caller. No question is put
// to the user; a failed or late answer is a refusal.
class PolkitHoldAuthority final : public QObject, public HoldAuthorizing {
    Q_OBJECT

public:
    static inline const QString actionId = QStringLiteral("com.ardenfel.tolm.mac.awake.hold");
    static constexpr int callTimeoutMilliseconds = 10000;

    explicit PolkitHoldAuthority(QDBusConnection bus = QDBusConnection::systemBus(),
                                 QObject* parent = nullptr);

    void authorize(const PeerCredentials& peer, std::function<void(bool)> done) override;

private:
    QDBusConnection m_bus;
};

} // namespace tolm
