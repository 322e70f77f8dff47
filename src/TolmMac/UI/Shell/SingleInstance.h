#pragma once

#include <QObject>
#include <QStringList>

namespace tolm {

class PrivateLocalServer;

// Keeps one running application per user: the first to listen on a private local socket is the one; a
// later launch hands it its arguments and ends. Only this user's processes are heard.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();
    // True when this process is now the running application; false when another one answers.
    bool listen();
    // For a second launch: hands the arguments to the running application; false when none took them.
    static bool handOver(const QStringList& arguments, const QString& serverName = defaultServerName(),
                         int timeoutMilliseconds = 3000);

    // A second launch's whole hand-over: a sign-in callback among the arguments goes to the waiting sign-in
    // through its own private socket, then every argument goes to the running application, which comes
    // forward. False when no application took them.
    static bool handOverLaunch(const QStringList& arguments, const QString& serverName,
                               const QString& callbackServerName);

    static constexpr qsizetype maxMessageBytes = 64 * 1024;

Q_SIGNALS:
    // Another launch asked for the application, with its arguments (the program name left out).
    void activated(const QStringList& arguments);

private:
    void read(const QByteArray& line);

    PrivateLocalServer* m_server;
};

} // namespace tolm
