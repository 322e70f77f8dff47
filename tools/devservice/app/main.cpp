#include "TolmCore/SystemClock.h"
#include "devservice/DevService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <csignal>
#include <optional>

// Runs the local stand-in of the hosted services on loopback and prints its origin and the e-mail codes it
// "sends", so that a development build of the application can sign in on this machine.
int main(int argc, char** argv) {
    // Writing to a connection the other side has closed raises SIGPIPE, which would end the
    // process; ignored, it leaves the write to fail with an error.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolm-devservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the Tolm services."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption keyOption(QStringLiteral("api-key"),
                                       QStringLiteral("The sign-in key requests must carry (none: any)."),
                                       QStringLiteral("key"));
    const QCommandLineOption releaseKeyOption(
        QStringLiteral("release-key"),
        QStringLiteral("File of the development key that signs the connector release (made when missing)."),
        QStringLiteral("file"));
    const QCommandLineOption printKeyOption(
        QStringLiteral("print-release-key"),
        QStringLiteral("Print the public half of --release-key, as a development build pins it, and stop."));
    const QCommandLineOption paceOption(
        QStringLiteral("reply-pace"),
        QStringLiteral("Milliseconds between the pieces of a streamed reply (0: all at once)."),
        QStringLiteral("ms"), QStringLiteral("200"));
    parser.addOption(portOption);
    parser.addOption(paceOption);
    parser.addOption(keyOption);
    parser.addOption(releaseKeyOption);
    parser.addOption(printKeyOption);
    // Ends the program itself for --help and for unknown options.
    parser.process(application);

    QTextStream out(stdout);
    std::optional<tolm::devservice::ReleaseSigningKey> releaseKey;
    if (parser.isSet(releaseKeyOption)) {
        try {
            // A missing file is made here, so --print-release-key with a new path creates the key
            // and then prints its public half.
            releaseKey = tolm::devservice::ReleaseSigningKey::loadOrCreate(parser.value(releaseKeyOption));
        } catch (const std::exception& error) {
            out << "tolm-devservice: " << error.what() << Qt::endl;
            return 2;
        }
    }
    if (parser.isSet(printKeyOption)) {
        if (!releaseKey) {
            out << "tolm-devservice: --print-release-key needs --release-key" << Qt::endl;
            return 2;
        }
        out << releaseKey->publicKeySPKIBase64() << Qt::endl;
        return 0;
    }
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // Text such as "abc" or "-1" clears ok. The upper bound matters because the port is later cast
    // to 16 bits, where 65536 would become 0 and mean any port.
    if (!ok || port > 65535) {
        out << "tolm-devservice: --port takes a number from 0 to 65535\n";
        return 2;
    }

    // toUInt() sets ok anew on success and on failure, so the port's result does not leak into
    // this check.
    const uint pace = parser.value(paceOption).toUInt(&ok);
    if (!ok || pace > 60'000) {
        out << "tolm-devservice: --reply-pace takes milliseconds from 0 to 60000\n";
        return 2;
    }

    tolm::devservice::DevService service(tolm::SystemClock::shared());
    service.paceReplies(tolm::SystemClock::shared(), pace);
    service.auth().setApiKey(parser.value(keyOption));
    const tolm::devservice::MacAccount demo = tolm::devservice::MacStandIn::demoAccount();
    service.macs().setDefaultAccount(demo);
    service.followSelectedSessions();
    // These sessions are selected from the outset, with no user choice to announce them, so they
    // are handed to the assistant socket directly.
    for (const tolm::MacSession& session : demo.macs.sessions) {
        if (demo.macs.isSelected(session)) {
            service.assistantSocket().showSession(session);
        }
    }
    service.chat().seedDemoChats();
    service.assistantSocket().setScriptedReply(QStringLiteral(
        "This is the local stand-in. Your task arrived, and nothing on this machine was changed."));
    // The lambda holds `out` by reference; `out` is declared before the service and so outlives
    // it.
    QObject::connect(&service.auth(), &tolm::devservice::AuthStandIn::emailCodeSent,
                     [&out](const QString& email, const QString& code) {
                         out << "e-mail code for " << email << ": " << code << Qt::endl;
                     });
    // Exit code 1 means the port could not be opened, 2 a bad option or key file.
    if (!service.start(static_cast<quint16>(port))) {
        out << "tolm-devservice: cannot listen on port " << port << Qt::endl;
        return 1;
    }
    // With --port 0 the system picks the port, so the origin is read only once the service is
    // listening.
    const QString origin = service.origin().toString();
    // The development update feed offers the version being built, so "Check for Updates" has an answer.
    service.updateFeed().publish(
        tolm::devservice::UpdateFeedStandIn::development,
        QJsonDocument(QJsonObject{{"version", QStringLiteral(TOLM_SHORT_VERSION)},
                                  {"url", "https://" + service.origin().host() + "/macappdev/"}})
            .toJson(QJsonDocument::Compact));
    // Without --release-key no connector release is published, and the rest of the service runs as
    // usual.
    if (releaseKey) {
        service.connectorRelease().publish(*releaseKey, origin);
        out << "connector release: " << origin << tolm::devservice::ConnectorReleaseStandIn::manifestPath
            << Qt::endl;
    }
    out << "service origin: " << origin << Qt::endl;
    out << "sign-in origin: " << origin << Qt::endl;
    out << "web site origin: " << origin << " (update feed: " << origin
        << tolm::devservice::UpdateFeedStandIn::path(tolm::devservice::UpdateFeedStandIn::development) << ")"
        << Qt::endl;
    return QCoreApplication::exec();
}
