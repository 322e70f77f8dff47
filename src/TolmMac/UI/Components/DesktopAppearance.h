#pragma once

#include "TolmMac/UI/Components/Appearance.h"

#include <QDBusVariant>
#include <QObject>
#include <QProcessEnvironment>

#include <optional>

namespace tolm {

// Reads the desktop's colour scheme: the settings portal's "color-scheme" where a portal answers, else the
// lightness of the application palette's window colour; follows later changes of either.
class DesktopAppearance final : public QObject {
    Q_OBJECT

public:
    explicit DesktopAppearance(QObject* parent = nullptr);

    Appearance current() const { return m_current; }

    // The portal's value: 1 prefers dark, 2 prefers light, 0 (or anything else) states no preference.
    static std::optional<Appearance> fromPortalValue(uint value);
    static Appearance fromWindowLightness(int lightness);

    // Whether a session bus can be found from this environment: its address, the runtime directory's "bus"
    // socket, or an X display to start one on. Without one, connecting only loads the D-Bus library and
    // starts its thread (about 0.6 MB) to fail.
    static bool sessionBusFindable(const QProcessEnvironment& environment);

Q_SIGNALS:
    void changed(tolm::Appearance appearance);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readPortal();
    void update();

    std::optional<Appearance> m_portal;
    Appearance m_current = Appearance::light;
};

} // namespace tolm
