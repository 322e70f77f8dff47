/*
 * Builds a signed connector release in memory and serves its manifest, setup script and connector
 * program. publish() fills the stored bodies, and the routes answer 404 as long as these are
 * empty. The digests and the signature are computed from the very bytes that are served, so a
 * change to a body has to go through publish() to keep the three consistent.
 */
#include "devservice/ConnectorReleaseStandIn.h"

#include "TolmCore/Base64.h"
#include "TolmCore/ConnectorRelease.h"
#include "TolmCore/FileDigest.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <stdexcept>

namespace tolm::devservice {

namespace {

// A missing resource is an error in the build and not in a request, hence the exception, which
// passes through publish() to its caller.
QByteArray resource(const QString& name) {
    QFile file(QStringLiteral(":/standin-connector/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::logic_error("the stand-in connector is not built in: " + name.toStdString());
    }
    return file.readAll();
}

QString digestOf(const QByteArray& bytes) {
    return FileDigest::hexString(FileDigest::sha256Of(bytes));
}

// A shell word in single quotes.
QByteArray quoted(const QString& text) {
    // A single quote cannot be escaped inside single quotes, so each one closes the word, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    return "'" + text.toUtf8().replace("'", "'\\''") + "'";
}

} // namespace

ConnectorReleaseStandIn::ConnectorReleaseStandIn(HttpServer& server) {
    // Takes a pointer to the member and not its bytes, so each request reads the current body and
    // a later publish() takes effect without new routes.
    const auto serve = [this](QByteArray ConnectorReleaseStandIn::*body, const QByteArray& type) {
        return [this, body, type](const ServerRequest&, ServerReply reply) {
            if ((this->*body).isEmpty()) {
                reply.send(404, QByteArray(), QByteArray());
            } else {
                reply.send(200, this->*body, type);
            }
        };
    };
    server.route("GET", manifestPath, serve(&ConnectorReleaseStandIn::m_envelope, "application/json"));
    server.route("GET", scriptPath, serve(&ConnectorReleaseStandIn::m_script, "text/x-shellscript"));
    // The version in the file name is not known until publish(), so the route matches the fixed
    // start and the handler compares the whole path.
    server.routePrefix("GET", QStringLiteral("/connect/tolm-connector-"),
                       [this](const ServerRequest& request, ServerReply reply) {
                           if (m_archive.isEmpty() || request.path != m_archivePath) {
                               reply.send(404, QByteArray(), QByteArray());
                           } else {
                               reply.send(200, m_archive, "text/x-shellscript");
                           }
                       });
}

QByteArray ConnectorReleaseStandIn::connectorProgram() {
    return resource(QStringLiteral("tolm-connector.sh"));
}

// Puts shell variables ahead of the fixed script, which can then read them. The interpreter line
// has to stay first, and the connector travels inside as base64, so the script carries its own
// copy.
QByteArray ConnectorReleaseStandIn::setupScript(const StandInRelease& release) {
    QByteArray header = "#!/bin/bash\n";
    header += "standin_version=" + quoted(release.version) + "\n";
    header += "standin_heartbeat_seconds=" + quoted(release.heartbeatSeconds) + "\n";
    header += "standin_connection_wait=" + QByteArray::number(release.connectionWaitSeconds) + "\n";
    header += "standin_connector_base64=" + quoted(Base64::encode(connectorProgram())) + "\n";
    return header + resource(QStringLiteral("setup.sh"));
}

void ConnectorReleaseStandIn::publish(const ReleaseSigningKey& key, const QString& backend,
                                      const StandInRelease& release) {
    QUrl origin;
    origin.setScheme(QStringLiteral("https"));
    // Keeps only the host of the backend: its scheme, port and path are dropped, and the download
    // addresses start with https.
    origin.setHost(QUrl(backend).host());
    const QString releaseOrigin = origin.toString();

    // The bodies come first because the payload below holds their digests and the archive's size.
    // Publishing again replaces them all.
    m_script = setupScript(release);
    m_archive = connectorProgram();
    m_archivePath = QStringLiteral("/connect/tolm-connector-") + release.version + QStringLiteral(".sh");
    const QJsonObject payload{
        {"purpose", "tolm-connector-setup"},
        {"schemaVersion", 1},
        {"sequence", 1},
        {"version", release.version},
        {"platform", "darwin"},
        {"architecture", "arm64"},
        {"minimumMacOS", "14.0"},
        {"backend", backend},
        {"archive", QJsonObject{{"url", releaseOrigin + m_archivePath},
                                {"bytes", m_archive.size()},
                                {"sha256", digestOf(m_archive)}}},
        {"bootstrap", QJsonObject{{"url", releaseOrigin + scriptPath}, {"sha256", digestOf(m_script)}}},
    };
    // Serialised once and used twice: the signature covers exactly the bytes that the base64
    // payload decodes to. Signing a second serialisation would risk a mismatch.
    const QByteArray bytes = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    m_envelope = QJsonDocument(QJsonObject{{"schemaVersion", 1},
                                           {"keyId", ConnectorRelease::developmentKeyId},
                                           {"payload", Base64::encode(bytes)},
                                           {"signature", Base64::encode(key.sign(bytes))}})
                     .toJson(QJsonDocument::Compact);
}

} // namespace tolm::devservice
