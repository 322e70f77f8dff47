#pragma once

#include "TolmCore/BackendErrorBody.h"
#include "TolmCore/DecisionAnswer.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/MacSnapshot.h"
#include "TolmCore/PendingDecision.h"
#include "TolmMac/Auth/AccountProfile.h"
#include "TolmMac/Backend/ServiceClient.h"
#include "TolmMac/Support/AppEnvironment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolm {

class HttpTransport;

// The service's Mac endpoints under "v1/", sent through the service client. A request fails with
// BackendError (the status, the service's code and a sentence from `message`) or UserFacingError. Keeps no
// state between requests.
class BackendClient final {
public:
    using TokenSource = ServiceClient::TokenSource;

    static constexpr qint64 shortTimeoutMilliseconds = 15'000;
    static constexpr qint64 longTimeoutMilliseconds = 25'000;
    // However much keeps arriving, a request ends within this time.
    static constexpr qint64 resourceTimeoutMilliseconds = 120'000;
    static constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;

    BackendClient(HttpTransport& transport, AppEnvironment environment, TokenSource token);

    const AppEnvironment& environment() const { return m_environment; }

    // The body of a 2xx reply to `method` on "v1/" + `path`. The path may hold only letters, digits, "/",
    // "_" and "-", with no empty segment; any other path fails with "Invalid request." before anything is
    // asked or sent.
    QCoro::Task<QByteArray> send(QByteArray method, QString path, std::optional<QJsonObject> body,
                                 qint64 timeoutMilliseconds);

    // The profile under "data"; none when it is missing or null.
    QCoro::Task<std::optional<AccountProfile>> profile();
    // The account's Macs, sessions, selections and waiting decisions ("mac/sessions").
    QCoro::Task<MacSnapshot> snapshot();
    QCoro::Task<MacSnapshot> approve(QString deviceId, bool allow);
    // The six-digit code that links the connector on this Mac.
    QCoro::Task<QString> createPairingCode();
    QCoro::Task<MacSnapshot> setConnection(QString deviceId, bool enabled);
    QCoro::Task<MacSnapshot> select(MacSession session);
    // Callers check `DecisionAnswer::isValid` first.
    QCoro::Task<MacSnapshot> answer(PendingDecision decision, DecisionAnswer answer);

    // "mac/devices/" + the id as one percent-encoded path segment, then "/" + `action` when one is given. An
    // id that is not plain letters, digits, "_" and "-" then fails the path check of `send`.
    static QString devicePath(const QString& deviceId, const QString& action = {});
    // The sentence for a failed reply: fixed ones for 429, 403 and 401, then the service's known codes, then
    // the body's own message of 1 to 299 characters, else a generic sentence.
    static QString message(int status, const std::optional<BackendErrorBody>& body);

private:
    AppEnvironment m_environment;
    ServiceClient m_service;
};

} // namespace tolm
