/*
 * Works out whether the desktop is light or dark and emits a signal when the answer changes.
 * Construction reads the settings portal once, if a session bus can be found, and subscribes to
 * its changes, then watches the application for palette changes. Both sources lead to update(),
 * which prefers the stored portal value and turns to the palette when there is none.
 */
#include "TolmMac/UI/Components/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

namespace tolm {

namespace {

const char portalService[] = "org.freedesktop.portal.Desktop";
const char portalPath[] = "/org/freedesktop/portal/desktop";
const char portalInterface[] = "org.freedesktop.portal.Settings";
const char appearanceGroup[] = "org.freedesktop.appearance";
const char schemeKey[] = "color-scheme";
// The portal answers at once when it runs; a desktop without one must not hold up the start.
constexpr int portalTimeoutMilliseconds = 300;

// The portal wraps the value in one or two variants depending on its version.
uint unwrap(QVariant value) {
    // Each pass takes off one layer, and a value that is not wrapped skips the loop. A value that
    // cannot be read as a number gives 0, which counts as no preference.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value.toUInt();
}

} // namespace

DesktopAppearance::DesktopAppearance(QObject* parent)
    : QObject(parent) {
    if (sessionBusFindable(QProcessEnvironment::systemEnvironment())) {
        readPortal();
    }
    if (qGuiApp != nullptr) {
        qGuiApp->installEventFilter(this);
    }
    // The look starts as light, so the signal is sent here only for a dark desktop, before a
    // caller can have connected to it. Callers read current() after construction.
    update();
}

void DesktopAppearance::readPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
            QString::fromLatin1(portalInterface), QStringLiteral("Read"));
        call << QString::fromLatin1(appearanceGroup) << QString::fromLatin1(schemeKey);
        // Blocks the calling thread for up to 300 ms. On a timeout the reply is an error message,
        // so m_portal stays empty and the palette decides.
        const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            m_portal = fromPortalValue(unwrap(reply.arguments().constFirst()));
        }
        // Subscribes even when the read failed, so that a later signal can still supply the value.
        bus.connect(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                    QString::fromLatin1(portalInterface), QStringLiteral("SettingChanged"), this,
                    SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    }
}

std::optional<Appearance> DesktopAppearance::fromPortalValue(uint value) {
    switch (value) {
    case 1:
        return Appearance::dark;
    case 2:
        return Appearance::light;
    default:
        return std::nullopt;
    }
}

bool DesktopAppearance::sessionBusFindable(const QProcessEnvironment& environment) {
    if (!environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty() ||
        !environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        return true;
    }
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // The empty test comes first because an unset variable reads as an empty string, and the path
    // checked would then be "/bus".
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

Appearance DesktopAppearance::fromWindowLightness(int lightness) {
    // Lightness runs from 0 to 255 and is split in the middle: 127 is dark, 128 is light.
    return lightness < 128 ? Appearance::dark : Appearance::light;
}

bool DesktopAppearance::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application also sees events meant for other objects, hence the test of the
    // watched object. The event is passed on, not consumed.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) {
        update();
    }
    return QObject::eventFilter(watched, event);
}

void DesktopAppearance::portalSettingChanged(const QString& group, const QString& key,
                                             const QDBusVariant& value) {
    // The signal reports other settings as well, so both group and key must match.
    if (group == QLatin1String(appearanceGroup) && key == QLatin1String(schemeKey)) {
        // The value is put back into a QVariant so that it unwraps like the first reply. A new
        // value of 0 empties m_portal, and update() then goes by the palette.
        m_portal = fromPortalValue(unwrap(QVariant::fromValue(value)));
        update();
    }
}

void DesktopAppearance::update() {
    Appearance next = Appearance::light;
    if (m_portal.has_value()) {
        next = *m_portal;
    } else if (qGuiApp != nullptr) {
        next = fromWindowLightness(QGuiApplication::palette().color(QPalette::Window).lightness());
    }
    if (next != m_current) {
        // Stored before the signal is sent, so a slot that calls current() gets the new look.
        m_current = next;
        Q_EMIT changed(next);
    } else {
        m_current = next;
    }
}

} // namespace tolm
