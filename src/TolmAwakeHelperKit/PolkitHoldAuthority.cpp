/*
 * Asks polkit over the system bus whether a peer process may hold, and gives the answer to a
 * callback. authorize sends the question without blocking and leaves a watcher to receive the
 * reply, which isAuthorized reduces to yes or no. The callback runs inside authorize, with false,
 * when the question cannot be put, and otherwise later from the event loop. The watchers are
 * children of this object, so destroying it drops the pending callbacks uncalled.
 */
#include "TolmAwakeHelperKit/PolkitHoldAuthority.h"

#include "TolmAwakeHelperKit/HelperLog.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tolm {

namespace {

// Builds polkit's (sa{sv}) subject. Each variant carries the D-Bus type of its value, hence the
// casts: the pid goes out as an unsigned and the uid as a signed 32-bit integer.
QDBusArgument unixProcess(const PeerCredentials& peer) {
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("unix-process");
    subject << QVariantMap{{QStringLiteral("pid"), QVariant::fromValue(static_cast<quint32>(peer.pid))},
                           {QStringLiteral("start-time"), QVariant::fromValue(peer.startTime)},
                           {QStringLiteral("uid"), QVariant::fromValue(static_cast<qint32>(peer.uid))}};
    subject.endStructure();
    return subject;
}

// An empty a{ss} map. The key and value types are named because there is no entry from which the
// signature could follow.
QDBusArgument noDetails() {
    QDBusArgument details;
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    details.endMap();
    return details;
}

// The first field of the authority's (bba{ss}) answer; false for anything else.
bool isAuthorized(const QDBusMessage& reply) {
    // The signature is checked before the fields are taken out, so the first one is known to be a
    // boolean. An answer of (true, false, {}) gives true; (false, true, {}), where polkit would
    // want a challenge, gives false.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        reply.arguments().constFirst().metaType() != QMetaType::fromType<QDBusArgument>() ||
        reply.signature() != QStringLiteral("(bba{ss})")) {
        return false;
    }
    const QDBusArgument result = reply.arguments().constFirst().value<QDBusArgument>();
    bool authorized = false;
    result.beginStructure();
    result >> authorized;
    result.endStructure();
    return authorized;
}

} // namespace

PolkitHoldAuthority::PolkitHoldAuthority(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {}

void PolkitHoldAuthority::authorize(const PeerCredentials& peer, std::function<void(bool)> done) {
    // A start time of 0 stands for unknown. The process id alone could by now belong to another
    // program, so the request is refused without asking.
    if (!m_bus.isConnected() || peer.startTime == 0) {
        qCCritical(HelperLog::listener(), "could not ask the policy kit: %s",
                   m_bus.isConnected() ? "the caller's start time is unknown"
                                       : "the system bus is not reachable");
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.PolicyKit1"), QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
        QStringLiteral("org.freedesktop.PolicyKit1.Authority"), QStringLiteral("CheckAuthorization"));
    // The flags value 0 keeps polkit from starting an interactive authentication.
    call << QVariant::fromValue(unixProcess(peer)) << actionId << QVariant::fromValue(noDetails())
         << QVariant::fromValue(quint32(0)) << QString();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, done = std::move(done)](QDBusPendingCallWatcher*) {
                // Deleted later, not now: the watcher is still emitting the signal that runs this
                // lambda.
                watcher->deleteLater();
                const QDBusMessage reply = watcher->reply();
                // An error, a timeout included, only adds a log line here; isAuthorized turns it
                // into false below.
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    qCCritical(HelperLog::listener(), "the policy kit did not answer: %s",
                               qPrintable(HelperLog::loggable(reply.errorMessage())));
                }
                done(isAuthorized(reply));
            });
}

} // namespace tolm
