#pragma once

#include "Platform/NotificationSettingsOpener.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace tolm {

// Starts the notification panel of the running desktop's settings application: GNOME's Settings, KDE's
// System Settings, or the notification tools of Xfce, Cinnamon, MATE and LXQt. The desktop named in
// XDG_CURRENT_DESKTOP goes first; any other installed panel is better than none.
class DesktopNotificationSettingsOpener : public NotificationSettingsOpener {
public:
    struct Panel {
        // Matched case-insensitively against the entries of XDG_CURRENT_DESKTOP.
        QStringList desktops;
        QString program;
        QStringList arguments;
    };

    DesktopNotificationSettingsOpener();
    // Programs are looked for in `searchPaths` (none: the environment's PATH).
    DesktopNotificationSettingsOpener(QList<Panel> panels, QProcessEnvironment environment,
                                      QStringList searchPaths = {});

    std::optional<QString> open() override;

    static QList<Panel> knownPanels();
    // The panels to try, in order, on the desktop named by an XDG_CURRENT_DESKTOP value.
    static QList<Panel> ordered(const QList<Panel>& panels, const QString& currentDesktop);

    static inline const QString notFound =
        QStringLiteral("Tolm could not open this desktop's notification settings. Open your system settings "
                       "and choose Notifications.");
    static inline const QString notStarted =
        QStringLiteral("The notification settings could not be opened. Open your system settings and "
                       "choose Notifications.");

private:
    QList<Panel> m_panels;
    QProcessEnvironment m_environment;
    QStringList m_searchPaths;
};

} // namespace tolm
