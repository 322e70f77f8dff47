#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace tolm {

class AppModel;
class ConnectorSetupFlow;

// The connector setup that starts by itself once per signed-in user, and the connector's start, stop and
// restart-for-an-update commands. Outcomes show as a notice, or, for a setup, in the setup progress.
class ConnectorCommands final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 startSettleMilliseconds = 2'000;
    static inline const QString startingNotice = QStringLiteral("Starting the connector\u2026");
    static inline const QString busyNotice =
        QStringLiteral("Wait for the current task to finish, then try again.");

    ConnectorCommands(AppModel& model, ConnectorSetupFlow& setup, QObject* parent = nullptr);

    // Returns when the setup it started has ended; does nothing when it already ran for this user, while a
    // setup runs, or while the link needs nothing.
    QCoro::Task<> startAutomaticSetup();
    QCoro::Task<> startConnector();
    QCoro::Task<> stopConnector();
    QCoro::Task<> restartConnectorForUpdate();

private:
    AppModel& m_model;
    ConnectorSetupFlow& m_setup;
};

} // namespace tolm
