#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace tolm {

class PrivateLocalServer;

// Receives the "tolm://auth-callback" address from a second instance of the application, which the
// desktop starts for the "tolm" scheme, over a local socket that only this user can reach. An address is
// taken only while a sign-in waits for one, and only once.
class AuthCallbackServer : public QObject {
    Q_OBJECT

public:
    explicit AuthCallbackServer(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~AuthCallbackServer() override;

    static QString defaultServerName();
    // For the second instance: hands the address to the running application; false when none listens.
    static bool forward(const QUrl& callback, const QString& serverName = defaultServerName(),
                        int timeoutMilliseconds = 3000);
    // True for "tolm://auth-callback" addresses.
    static bool isCallback(const QUrl& url);

    // Listens unless this user's application already does: a second instance never takes the name.
    bool listen();
    bool isListening() const;
    // Opens the window in which one callback is taken.
    void expectCallback();
    void stopExpecting();
    bool isExpecting() const { return m_expecting; }

    static constexpr qsizetype maxCallbackBytes = 8 * 1024;

Q_SIGNALS:
    void callbackReceived(const QUrl& callback);

private:
    void read(const QByteArray& line);

    PrivateLocalServer* m_server;
    bool m_expecting = false;
};

} // namespace tolm
