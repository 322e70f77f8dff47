#pragma once

#include "TolmMac/Awake/DisplayControl.h"

#include <QMap>

namespace tolm {

// The X display's power management through the display-settings tool ("xset dpms force off|on" and the
// monitor line of "xset q"). Without a display or the tool every request does nothing.
class XDisplayControl final : public DisplayControl {
public:
    // The display and its authority come from the application's environment, nothing else of it.
    explicit XDisplayControl(QString tool = QStringLiteral("/usr/bin/xset"),
                             QMap<QString, QString> environment = displayEnvironment());

    void sleepNow() override;
    QCoro::Task<bool> isAsleep() override;
    void declareUserActivity(const QString& name) override;

    static QMap<QString, QString> displayEnvironment();
    // "Monitor is Off", "in Standby" or "in Suspend" in the tool's query output.
    static bool reportsMonitorAsleep(const QString& queryOutput);

private:
    void runTool(QStringList arguments);

    QString m_tool;
    QMap<QString, QString> m_environment;
};

} // namespace tolm
