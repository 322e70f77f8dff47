#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace tolm {

// A local server that only this user's processes are heard on, taking one line per connection. The name
// stays with whoever listened first: a later process asks before it listens and leaves a running server be.
class PrivateLocalServer final : public QObject {
    Q_OBJECT

public:
    PrivateLocalServer(QString serverName, qsizetype maxLineBytes, QObject* parent = nullptr);
    ~PrivateLocalServer() override;

    // True when this process now listens on the name; false when this user's server already answers there.
    // A socket file left by a process that did not end cleanly is replaced.
    bool listen();
    bool isListening() const;

    // Sends one line to this user's server on the name; false when none answered, the other end is another
    // user, or the line did not go out in time.
    static bool sendLine(const QString& serverName, const QByteArray& line, int timeoutMilliseconds);

Q_SIGNALS:
    // A line, without its line feed, from a process of this user.
    void lineReceived(const QByteArray& line);

private:
    void accept();
    void read(QLocalSocket* socket);

    QString m_serverName;
    qsizetype m_maxLineBytes;
    QLocalServer* m_server;
};

} // namespace tolm
