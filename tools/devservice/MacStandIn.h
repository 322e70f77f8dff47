#pragma once

#include "TolmCore/MacSnapshot.h"
#include "devservice/AuthStandIn.h"
#include "devservice/HttpServer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tolm::devservice {

// What the service knows of one account: its linked Macs and their sessions, the selected session per
// provider, the decisions waiting for the user, and the profile record.
struct MacAccount {
    MacSnapshot macs;
    // The "data" of the profile reply; none answers null.
    std::optional<QJsonObject> profile;
};

// The service's Mac endpoints under "v1/": the profile, the snapshot, a device's link approval, connection
// and removal, pairing codes, the session selection and decision answers. Each request needs an access
// token the authentication stand-in issued and that has not expired; the account is the token's user's.
// Actions answer with the new snapshot in the service's own JSON form.
class MacStandIn : public QObject {
    Q_OBJECT

public:
    MacStandIn(HttpServer& server, AuthStandIn& auth, QObject* parent = nullptr);

    // The account of a user; a user seen for the first time starts with a copy of the default account.
    MacAccount& account(const QString& userId);
    void setDefaultAccount(MacAccount account) { m_defaultAccount = std::move(account); }

    // Pairing codes handed out, oldest first.
    const QStringList& pairingCodes() const { return m_pairingCodes; }
    // The user a pairing code was made for; a code links one Mac only.
    std::optional<QString> redeemPairingCode(const QString& code);
    // Runs before an account is read for a request, so that what changes with time is current.
    void setAccountRefresher(std::function<void(const QString& userId, MacAccount&)> refresher) {
        m_refresher = std::move(refresher);
    }
    // Accepted bodies of "mac/decisions/respond", in order.
    const QList<QJsonObject>& answers() const { return m_answers; }

    // The snapshot document as the service sends it, wrapped in "data".
    static QJsonObject snapshotJson(const MacSnapshot& snapshot);
    // One linked Mac with a couple of sessions and a decision waiting, for the development program.
    static MacAccount demoAccount();

Q_SIGNALS:
    // A user chose which session of an assistant the service talks to.
    void sessionSelected(const tolm::MacSession& session);

private:
    // The user of the request's token, or nothing after answering 401.
    std::optional<QString> authorizedUser(const ServerRequest& request, ServerReply& reply);
    // The account of the request's token, or nothing after answering 401.
    MacAccount* authorize(const ServerRequest& request, ServerReply& reply);

    void profile(const ServerRequest& request, ServerReply reply);
    void sessions(const ServerRequest& request, ServerReply reply);
    void device(const ServerRequest& request, ServerReply reply);
    void removeDevice(const ServerRequest& request, ServerReply reply);
    void pairingCode(const ServerRequest& request, ServerReply reply);
    void select(const ServerRequest& request, ServerReply reply);
    void respond(const ServerRequest& request, ServerReply reply);

    static void forgetDevice(MacSnapshot& macs, const QString& deviceId);

    AuthStandIn& m_auth;
    MacAccount m_defaultAccount;
    QHash<QString, MacAccount> m_accounts;
    QStringList m_pairingCodes;
    QHash<QString, QString> m_pairingCodeUsers;
    std::function<void(const QString& userId, MacAccount&)> m_refresher;
    QList<QJsonObject> m_answers;
};

} // namespace tolm::devservice
