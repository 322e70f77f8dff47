/*
 * Opens the desktop's notification settings by starting one panel program. The panels are first
 * ordered so that those of the running desktop lead, then the first one whose program is installed
 * is started detached, so it can outlive this process. The stored environment both names the
 * desktop and becomes the child's environment. An empty result means the program started;
 * otherwise the result is a message for the user.
 */
#include "Platform/DesktopNotificationSettingsOpener.h"

#include "Platform/DesktopTerminalOpener.h"

#include <QProcess>
#include <QStandardPaths>

namespace tolm {

// The reduced environment keeps XDG_CURRENT_DESKTOP, which open() needs; without it the panels
// would stay in table order.
DesktopNotificationSettingsOpener::DesktopNotificationSettingsOpener()
    : DesktopNotificationSettingsOpener(knownPanels(), DesktopTerminalOpener::desktopEnvironment(
                                                           QProcessEnvironment::systemEnvironment())) {}

DesktopNotificationSettingsOpener::DesktopNotificationSettingsOpener(QList<Panel> panels,
                                                                     QProcessEnvironment environment,
                                                                     QStringList searchPaths)
    : m_panels(std::move(panels))
    , m_environment(std::move(environment))
    , m_searchPaths(std::move(searchPaths)) {}

QList<DesktopNotificationSettingsOpener::Panel> DesktopNotificationSettingsOpener::knownPanels() {
    const QString notifications = QStringLiteral("notifications");
    // Row order is the order of preference within a desktop: on KDE, systemsettings is tried
    // before kcmshell6 and kcmshell5.
    return {
        {{QStringLiteral("GNOME"), QStringLiteral("Unity"), QStringLiteral("Budgie")},
         QStringLiteral("gnome-control-center"),
         {notifications}},
        {{QStringLiteral("KDE")}, QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}},
        {{QStringLiteral("KDE")}, QStringLiteral("kcmshell6"), {QStringLiteral("kcm_notifications")}},
        {{QStringLiteral("KDE")}, QStringLiteral("kcmshell5"), {QStringLiteral("kcm_notifications")}},
        {{QStringLiteral("XFCE")}, QStringLiteral("xfce4-notifyd-config"), {}},
        {{QStringLiteral("X-Cinnamon"), QStringLiteral("Cinnamon")},
         QStringLiteral("cinnamon-settings"),
         {notifications}},
        {{QStringLiteral("MATE")}, QStringLiteral("mate-notification-properties"), {}},
        {{QStringLiteral("LXQt")}, QStringLiteral("lxqt-config-notificationd"), {}},
    };
}

QList<DesktopNotificationSettingsOpener::Panel>
DesktopNotificationSettingsOpener::ordered(const QList<Panel>& panels, const QString& currentDesktop) {
    // The value is a colon-separated list: "ubuntu:GNOME" gives two entries, and the second
    // selects the GNOME panel. An empty value gives none, so no panel is moved.
    const QStringList running = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto ours = [&running](const Panel& panel) {
        for (const QString& desktop : panel.desktops) {
            if (running.contains(desktop, Qt::CaseInsensitive)) {
                return true;
            }
        }
        return false;
    };
    // Two lists keep the given order inside each group. On XFCE, xfce4-notifyd-config moves to the
    // front and the other seven known panels follow as listed.
    QList<Panel> first;
    QList<Panel> rest;
    for (const Panel& panel : panels) {
        (ours(panel) ? first : rest).append(panel);
    }
    return first + rest;
}

std::optional<QString> DesktopNotificationSettingsOpener::open() {
    for (const Panel& panel : ordered(m_panels, m_environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")))) {
        // With no search paths, Qt looks in the PATH of this process, not in m_environment.
        const QString program = QStandardPaths::findExecutable(panel.program, m_searchPaths);
        if (program.isEmpty()) {
            continue;
        }
        QProcess process;
        process.setProgram(program);
        process.setArguments(panel.arguments);
        process.setProcessEnvironment(m_environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // Only a missing program leads to the next panel. One that is found but does not start
        // ends the search.
        if (!process.startDetached()) {
            return notStarted;
        }
        return std::nullopt;
    }
    return notFound;
}

} // namespace tolm
