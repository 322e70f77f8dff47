#pragma once

#include "TolmCore/ConnectorLocalState.h"
#include "TolmCore/ConnectorPaths.h"
#include "TolmMac/Connector/AssistantInstall.h"
#include "TolmMac/Support/AppEnvironment.h"
#include "TolmMac/Support/ProcessResult.h"
#include "TolmMac/Support/ProcessRunner.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolm {

// The application's one gateway to the connector: it starts, stops and links the installed connector
// through the connector's own command line. Lives on the thread that awaits its operations; its settings
// never change after creation, so overlapping calls do not interfere here.
class ConnectorService : public QObject {
    Q_OBJECT

public:
    using Seconds = ProcessRunner::Seconds;
    using Environment = QMap<QString, QString>;
    // Gives the pairing code, or throws. Called on the service's thread; the code is written only to the
    // child's standard input.
    using PairingCodeProvider = std::function<QCoro::Task<QString>()>;

    // How long each kind of run may take; tests shorten them.
    struct Timing {
        Seconds command{20};
        Seconds pairing{60};
        Seconds killAfter{5};
        Seconds pipeGrace{2};
    };

    struct Settings {
        // The application's own environment: the only source of "USER", "LOGNAME", "TMPDIR" and "SHELL".
        Environment applicationEnvironment = systemEnvironment();
        Timing timing;
    };

    ConnectorService(AppEnvironment environment, ConnectorPaths paths, Settings settings,
                     QObject* parent = nullptr);

    const ConnectorPaths& paths() const { return m_paths; }

    // What the connector's files say now. Never fails.
    ConnectorLocalState readState() const;

    // Run the installed connector's "start" or "stop" command. Throw UserFacingError.
    QCoro::Task<> start();
    QCoro::Task<> stop();

    // Links this Mac again: stops the connector, asks for a pairing code, runs the pairing command with the
    // code on its standard input, and starts the connector again on every path. Gives the matching number
    // the command printed, if any.
    QCoro::Task<std::optional<QString>> pairAgain(PairingCodeProvider pairingCode);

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

private:
    QCoro::Task<ProcessResult> cli(QStringList words, Seconds timeout);
    // Runs "start" and forgets how it went.
    QCoro::Task<> startIgnoringOutcome();
    ProcessRunner::Options commandOptions(Seconds timeout) const;
    std::optional<QString> claudeAppLauncher() const;

    const AppEnvironment m_environment;
    const ConnectorPaths m_paths;
    const Settings m_settings;
};

} // namespace tolm
