/*
 * Answers lid questions by fetching the login manager's whole property map over D-Bus for each
 * query and picking values out of it; no reading is kept between calls. A subscription connects
 * one D-Bus signal to a slot, which filters it and calls the stored callback. The callback carries
 * no value, so its receiver has to query the property again.
 */
#include "TolmMac/Awake/LogindLidSource.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace tolm {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

std::optional<bool> flag(const QVariantMap& properties, const QString& name) {
    const QVariant value = properties.value(name);
    // A missing key yields an invalid QVariant, whose type is not bool either. Without this test
    // toBool() would turn a missing value into false.
    if (value.metaType() != QMetaType::fromType<bool>()) {
        return std::nullopt;
    }
    return value.toBool();
}

} // namespace

LogindLidSource::LogindLidSource(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {}

LogindLidSource::~LogindLidSource() {
    unsubscribe();
}

std::optional<QVariantMap> LogindLidSource::readAll() const {
    if (!m_bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    call << interface;
    // Blocks the calling thread until the reply arrives, for at most callTimeoutMilliseconds (2000
    // ms).
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMilliseconds);
    // An error reply, a timeout included, fails the first test. The map arrives as a QDBusArgument
    // still to be unpacked, so its type is checked before the cast below.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        reply.arguments().constFirst().metaType() != QMetaType::fromType<QDBusArgument>()) {
        return std::nullopt;
    }
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst().value<QDBusArgument>());
}

std::optional<bool> LogindLidSource::closingSuspends(const QVariantMap& properties) {
    // A missing "Docked" counts as not docked. With Docked true, HandleLidSwitchDocked "ignore"
    // and HandleLidSwitch "suspend", only the docked setting is read and the result is false.
    const bool docked = flag(properties, QStringLiteral("Docked")).value_or(false);
    const QVariant action = properties.value(docked ? QStringLiteral("HandleLidSwitchDocked")
                                                    : QStringLiteral("HandleLidSwitch"));
    if (action.metaType() != QMetaType::fromType<QString>()) {
        return std::nullopt;
    }
    return action.toString() != u"ignore" && action.toString() != u"lock";
}

std::optional<bool> LogindLidSource::property(LidProperty property) {
    const std::optional<QVariantMap> properties = readAll();
    if (!properties) {
        return std::nullopt;
    }
    switch (property) {
    case LidProperty::closed:
        return flag(*properties, QStringLiteral("LidClosed"));
    case LidProperty::causesSleep:
        return closingSuspends(*properties);
    }
    return std::nullopt;
}

bool LogindLidSource::subscribe(std::function<void()> onMessage) {
    // Subscribing again keeps the existing connection and only replaces the callback; a second
    // connect would run the slot twice for each signal.
    if (!m_connected) {
        m_connected =
            m_bus.connect(service, objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                          SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }
    if (!m_connected) {
        return false;
    }
    m_onMessage = std::move(onMessage);
    return true;
}

void LogindLidSource::unsubscribe() {
    m_onMessage = nullptr;
    if (m_connected) {
        m_bus.disconnect(service, objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                         SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        // Lets a later subscribe connect again, and keeps the destructor's unsubscribe from
        // disconnecting twice.
        m_connected = false;
    }
}

void LogindLidSource::propertiesChanged(const QString& changedInterface, const QVariantMap& changed,
                                        const QStringList& invalidated) {
    if (changedInterface != interface || !m_onMessage) {
        return;
    }
    // "Docked" matters because it selects which lid setting applies. Invalidated names are
    // properties that changed without their new value being sent. The return after the first match
    // gives one message even when both properties changed.
    for (const QString& name : {QStringLiteral("LidClosed"), QStringLiteral("Docked")}) {
        if (changed.contains(name) || invalidated.contains(name)) {
            m_onMessage();
            return;
        }
    }
}

} // namespace tolm
