#pragma once

#include "testsupport/Platform/PrivateMessageBus.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

namespace tolm::testing {

// A service on the private bus, served from a thread of its own so that blocking calls reach it.
class FakeBusService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    void publish(PrivateMessageBus& bus, const QString& name, const QString& path) {
        QDBusConnection connection = bus.connect(name + QStringLiteral(".fake"));
        m_thread.start();
        moveToThread(&m_thread);
        ASSERT_TRUE(connection.registerVirtualObject(path, this));
        ASSERT_TRUE(connection.registerService(name));
    }
    ~FakeBusService() override {
        m_thread.quit();
        m_thread.wait();
    }

protected:
    QMutex m_mutex;

private:
    QThread m_thread;
};

} // namespace tolm::testing
