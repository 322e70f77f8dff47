#pragma once

#include "devservice/HttpServer.h"
#include "devservice/ReleaseSigningKey.h"

#include <QByteArray>
#include <QString>

namespace tolm::devservice {

// What a stand-in connector release installs.
struct StandInRelease {
    QString version = QStringLiteral("0.9.0");
    // How often the installed connector reports to the service and rewrites its status file.
    QString heartbeatSeconds = QStringLiteral("2");
    // How long the setup script waits for the connector to connect before it gives up.
    int connectionWaitSeconds = 60;
};

// The web site's connector release channel: "connect/setup.json", signed with a development key, names
// a setup script that installs the stand-in connector (tools/standin-connector) for the service at
// `backend`. Until a release is published every path answers 404. The addresses it signs are https ones
// on the service's host, as a development copy of the application expects; it fetches them from here.
class ConnectorReleaseStandIn {
public:
    explicit ConnectorReleaseStandIn(HttpServer& server);

    static inline const QString manifestPath = QStringLiteral("/connect/setup.json");
    static inline const QString scriptPath = QStringLiteral("/connect/tolm-setup.sh");

    void publish(const ReleaseSigningKey& key, const QString& backend, const StandInRelease& release = {});

    // The setup script of a release: its settings, the connector it installs, then the script proper.
    static QByteArray setupScript(const StandInRelease& release);
    // The stand-in connector's command line, as the release installs it.
    static QByteArray connectorProgram();
    QByteArray envelope() const { return m_envelope; }

private:
    QByteArray m_envelope;
    QByteArray m_script;
    QByteArray m_archive;
    QString m_archivePath;
};

} // namespace tolm::devservice
