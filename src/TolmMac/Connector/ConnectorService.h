#pragma once

#include "TolmCore/ConnectorLocalState.h"
#include "TolmCore/ConnectorPaths.h"
#include "TolmCore/ConnectorSetupEvent.h"
#include "TolmCore/ConnectorSetupPayload.h"
#include "TolmCore/ConnectorSetupResult.h"
#include "TolmMac/Connector/AssistantInstall.h"
#include "TolmMac/Connector/ConnectorReleaseChannel.h"
#include "TolmMac/Connector/ConnectorServing.h"
#include "TolmMac/Support/AppEnvironment.h"
#include "TolmMac/Support/ProcessResult.h"
#include "TolmMac/Support/ProcessRunner.h"

#include <QDir>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stop_token>

namespace tolm {

class HttpTransport;
class SystemInfo;

// The application's one gateway to the connector: it downloads and verifies the signed release, runs its
// setup script, and starts, stops and links the installed connector through the connector's own command
// line. Lives on the thread that awaits its operations; its settings never change after creation, so
// overlapping calls do not interfere here.
class ConnectorService : public QObject, public ConnectorServing {
    Q_OBJECT

public:
    using Seconds = ProcessRunner::Seconds;
    using Environment = QMap<QString, QString>;
    using PairingCodeProvider = ConnectorServing::PairingCodeProvider;
    using EventHandler = ConnectorServing::EventHandler;

    static constexpr qint64 releaseFileLimit = 65536;
    static constexpr qint64 setupScriptLimit = 262144;

    // How long each kind of run may take; tests shorten them.
    struct Timing {
        Seconds command{20};
        Seconds pairing{60};
        Seconds setup{480};
        Seconds killAfter{5};
        Seconds pipeGrace{2};
        // A download fails when no byte moves for the first, or when it has not finished within the second.
        qint64 downloadIdleMilliseconds = 20'000;
        qint64 downloadTotalMilliseconds = 120'000;
    };

    struct Settings {
        // Where releases come from and which of their addresses are trusted.
        ConnectorReleaseChannel channel = ConnectorReleaseChannel::production();
        // The application's own environment: the only source of "USER", "LOGNAME", "TMPDIR" and "SHELL".
        Environment applicationEnvironment = systemEnvironment();
        // Each setup run works in a new owner-only folder inside this one.
        QString temporaryFolder = QDir::tempPath();
        Timing timing;
    };

    // `downloads` and `system` must outlive the service.
    ConnectorService(AppEnvironment environment, ConnectorPaths paths, HttpTransport& downloads,
                     const SystemInfo& system, Settings settings, QObject* parent = nullptr);

    const ConnectorPaths& paths() const override { return m_paths; }

    // What the connector's files say now. Never fails.
    ConnectorLocalState readState() const;

    // The verified release for this Mac. Throws UserFacingError, or ConnectorManifestError when the release
    // file is refused.
    QCoro::Task<ConnectorSetupPayload> latestRelease() override;

    // Downloads the release's setup script into a private folder, checks it against the signed digest and
    // runs it. The pairing code is asked for once, when the script wants it, and written only to the
    // script's standard input. Gives the last result the script printed, whatever its exit status. With
    // `cancellation` requested nothing more starts, a running script is stopped, and the install throws
    // Cancelled unless the script had already printed its result. The private folder is removed on every
    // path.
    QCoro::Task<ConnectorSetupResult> install(ConnectorSetupPayload release, AssistantInstalls assistants,
                                              bool automaticUpdates, PairingCodeProvider pairingCode,
                                              EventHandler onEvent,
                                              std::stop_token cancellation = {}) override;

    // Run the installed connector's "start" or "stop" command. Throw UserFacingError.
    QCoro::Task<> start() override;
    QCoro::Task<> stop() override;

    // Links this Mac again: stops the connector, asks for a pairing code, runs the pairing command with the
    // code on its standard input, and starts the connector again on every path. Gives the matching number
    // the command printed, if any.
    QCoro::Task<std::optional<QString>> pairAgain(PairingCodeProvider pairingCode) override;

    // The only variables a connector command gets: "HOME", "PATH", "LANG", and "USER", "LOGNAME", "TMPDIR",
    // "SHELL" when the application has them.
    Environment baseEnvironment() const;
    // The setup script's: the base environment with the assistants' folders on "PATH" and the detected
    // Claude Code and Codex in `TOLM_CLAUDE_BIN` and `TOLM_CODEX_BIN`.
    Environment setupEnvironment(const AssistantInstalls& assistants) const;

    // The origin handed to the connector: the development override, else the service origin without its
    // trailing "/".
    QString connectorBackend() const;

    static Environment systemEnvironment();
    // "arm64" or "x86_64".
    static QString machineArchitecture(const SystemInfo& system);
    // The sentence for a setup script that ended without a result, from the last line of its error output.
    static QString bootstrapMessage(const QString& detail, bool timedOut);

private:
    // The body of a GET that answered 200, at most `limit` bytes, or UserFacingError.
    QCoro::Task<QByteArray> download(QUrl address, qint64 limit);
    // A new owner-only folder; throws std::system_error.
    QString privateTemporaryFolder() const;
    QCoro::Task<ProcessResult> cli(QStringList words, Seconds timeout);
    // Runs "start" and forgets how it went.
    QCoro::Task<> startIgnoringOutcome();
    ProcessRunner::Options commandOptions(Seconds timeout) const;
    std::optional<QString> claudeAppLauncher() const;

    const AppEnvironment m_environment;
    const ConnectorPaths m_paths;
    HttpTransport& m_downloads;
    const SystemInfo& m_system;
    const Settings m_settings;
};

} // namespace tolm
