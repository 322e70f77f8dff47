#pragma once

#include "TolmCore/Clock.h"
#include "devservice/AuthStandIn.h"
#include "devservice/HttpServer.h"
#include "devservice/MacStandIn.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace tolm::devservice {

// The endpoints the stand-in connector talks to under "v1/connector/": "pair" links a Mac to the account
// a pairing code was made for and hands the connector its device token; "heartbeat", sent with that token
// while the connector runs, reports its sessions and learns whether the link is approved. A Mac whose
// connector has been silent for longer than `silenceMilliseconds` is listed as not connected. Once an
// approved Mac reports a session, the stand-in's assistant asks one question there, so that the
// application has a decision to answer.
class ConnectorLinkStandIn : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 silenceMilliseconds = 30'000;
    static inline const QString demoDecisionId = QStringLiteral("standin-decision-1");

    ConnectorLinkStandIn(HttpServer& server, AuthStandIn& auth, MacStandIn& macs, Clock& clock,
                         QObject* parent = nullptr);

    // Device ids linked through "pair", oldest first.
    const QStringList& linkedDevices() const { return m_linkedOrder; }

private:
    struct Link {
        QString userId;
        QString deviceId;
        qint64 lastSeenMilliseconds = -1;
    };

    void pair(const ServerRequest& request, ServerReply reply);
    void heartbeat(const ServerRequest& request, ServerReply reply);
    void refresh(const QString& userId, MacAccount& account);

    AuthStandIn& m_auth;
    MacStandIn& m_macs;
    Clock& m_clock;
    // By device token.
    QHash<QString, Link> m_links;
    QStringList m_linkedOrder;
    QSet<QString> m_asked;
};

} // namespace tolm::devservice
