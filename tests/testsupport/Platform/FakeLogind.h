/*
 * Answers the D-Bus query for all properties of the login manager with one map fixed at
 * construction.
 */
#pragma once

#include "testsupport/Platform/FakeBusService.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace tolm::testing {

// logind's manager object, as far as its lid settings go.
class FakeLogind final : public FakeBusService {
public:
    explicit FakeLogind(QVariantMap properties)
        : m_properties(std::move(properties)) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Other methods and interfaces are left unhandled. value(0) yields an invalid QVariant
        // when there are no arguments, so such a message fails the comparison.
        if (message.member() != QStringLiteral("GetAll") ||
            message.arguments().value(0).toString() != QStringLiteral("org.freedesktop.login1.Manager")) {
            return false;
        }
        connection.send(message.createReply(QVariant::fromValue(m_properties)));
        return true;
    }

private:
    QVariantMap m_properties;
};

} // namespace tolm::testing
