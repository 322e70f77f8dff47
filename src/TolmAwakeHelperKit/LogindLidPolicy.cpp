/*
 * Reads the properties of logind's manager object in one blocking D-Bus call and picks from them
 * the action for a closed lid. closedLidAction does the bus work and hands the decoded map to the
 * static actionFor, which needs no bus and looks at the docked state before the power source. An
 * unreachable bus, an error reply or an answer of another shape gives an absent value, not a
 * default action.
 */
#include "TolmAwakeHelperKit/LogindLidPolicy.h"

#include "TolmAwakeHelperKit/HelperLog.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace tolm {

LogindLidPolicy::LogindLidPolicy(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

std::optional<QString> LogindLidPolicy::actionFor(const QVariantMap& properties, bool onExternalPower) {
    const auto text = [&](const char* name) -> std::optional<QString> {
        const QVariant value = properties.value(QString::fromLatin1(name));
        if (value.metaType() != QMetaType::fromType<QString>()) {
            return std::nullopt;
        }
        return value.toString();
    };
    const QVariant docked = properties.value(QStringLiteral("Docked"));
    // A missing or non-boolean "Docked" counts as not docked. When docked, the power source is not
    // looked at, and an absent docked action stays absent instead of falling back to the plain
    // one.
    if (docked.metaType() == QMetaType::fromType<bool>() && docked.toBool()) {
        return text("HandleLidSwitchDocked");
    }
    // With an empty external-power action and "suspend" as the plain action, the test below fails
    // and the last line returns "suspend".
    if (onExternalPower) {
        // Unset, it follows the plain lid action.
        if (const auto external = text("HandleLidSwitchExternalPower"); external && !external->isEmpty()) {
            return external;
        }
    }
    return text("HandleLidSwitch");
}

std::optional<QString> LogindLidPolicy::closedLidAction(bool onExternalPower) {
    if (!m_bus.isConnected()) {
        qCWarning(HelperLog::helper(), "the system bus is not reachable; the lid policy is unknown");
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << QStringLiteral("org.freedesktop.login1.Manager");
    // Blocks the calling thread until the reply or the 2000 ms timeout; a timeout comes back as an
    // error message and ends in the branch below.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(HelperLog::helper(), "could not read the lid policy: %s",
                  qPrintable(HelperLog::loggable(reply.errorMessage())));
        return std::nullopt;
    }
    const QVariant first = reply.arguments().constFirst();
    if (first.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return std::nullopt;
    }
    return actionFor(qdbus_cast<QVariantMap>(first.value<QDBusArgument>()), onExternalPower);
}

} // namespace tolm
