/*
 * Carries the arguments of a later launch to the running application as one line of JSON over a
 * private local socket. The running side calls listen, and each line its server receives goes
 * through read and comes out as activated. The launching side uses the static functions, which
 * need no instance, and learns from the result whether the arguments were taken.
 */
#include "TolmMac/UI/Shell/SingleInstance.h"

#include "TolmMac/Auth/AuthCallbackServer.h"
#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/PrivateLocalServer.h"
#include "TolmMac/Support/PrivateLocalSocket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace tolm {

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_server(new PrivateLocalServer(std::move(serverName), maxMessageBytes, this)) {
    connect(m_server, &PrivateLocalServer::lineReceived, this, &SingleInstance::read);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    return PrivateLocalSocket::serverName(QStringLiteral("tolm-mac-instance"));
}

bool SingleInstance::listen() {
    return m_server->listen();
}

bool SingleInstance::handOver(const QStringList& arguments, const QString& serverName,
                              int timeoutMilliseconds) {
    // Compact JSON holds no line breaks, and one inside an argument is escaped, so the message
    // stays a single line: the arguments a and b become ["a","b"].
    const QByteArray message =
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    // The server is built with the same limit; 65535 bytes is the longest message sent, and 65536
    // is already refused here.
    if (message.size() >= maxMessageBytes) {
        return false;
    }
    return PrivateLocalServer::sendLine(serverName, message, timeoutMilliseconds);
}

bool SingleInstance::handOverLaunch(const QStringList& arguments, const QString& serverName,
                                    const QString& callbackServerName) {
    for (const QString& argument : arguments) {
        const QUrl url(argument);
        if (AuthCallbackServer::isCallback(url)) {
            AuthCallbackServer::forward(url, callbackServerName);
        }
    }
    // The result comes from this step alone, whatever became of a callback forwarded above.
    return handOver(arguments, serverName);
}

void SingleInstance::read(const QByteArray& line) {
    const QJsonDocument document = QJsonDocument::fromJson(line);
    // Text that does not parse gives a null document, which is no array either, so both cases end
    // here.
    if (!document.isArray()) {
        qCInfo(Log::app(), "launch message ignored");
        return;
    }
    QStringList arguments;
    // Elements that are not strings are skipped: ["a",1,"b"] gives a and b. An empty array still
    // emits activated, with an empty list.
    for (const QJsonValue& value : document.array()) {
        if (value.isString()) {
            arguments.append(value.toString());
        }
    }
    Q_EMIT activated(arguments);
}

} // namespace tolm
