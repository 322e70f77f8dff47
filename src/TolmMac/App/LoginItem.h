#pragma once

#include <QObject>
#include <QString>

namespace tolm {

class LaunchAtLogin;
class NoticeBoard;

// Whether the desktop opens the application when the user logs in: the one place that asks the desktop,
// changes it and says when it refused. Nothing here throws.
class LoginItem final : public QObject {
    Q_OBJECT

public:
    static inline const QString changeFailed =
        QStringLiteral("Tolm could not change its autostart entry. Check that your autostart folder can be "
                       "written, then try again.");
    static inline const QString addFailed = QStringLiteral(
        "Tolm could not add itself to your login items. Turn on \"Open Tolm when you log in\" in Settings to "
        "try again.");

    LoginItem(LaunchAtLogin& desktop, NoticeBoard& notices, QObject* parent = nullptr);

    // What the desktop holds now.
    bool enabled() const;
    // The user's change in the settings; a refusal leaves the entry as it was and says so.
    void setEnabled(bool on);

    // The choice made while onboarding, on until the user turns it off; nothing is registered before the
    // onboarding ends.
    bool wanted() const { return m_wanted; }
    void setWanted(bool wanted);
    // Adds the application to the login items when it is wanted; a refusal says so in the desktop's own
    // words where it has them.
    void registerWanted();

Q_SIGNALS:
    void wantedChanged();

private:
    LaunchAtLogin& m_desktop;
    NoticeBoard& m_notices;
    bool m_wanted = true;
};

} // namespace tolm
