#include "TolmAwakeHelperKit/LogindLidPolicy.h"
#include "TolmAwakeHelperKit/PolkitHoldAuthority.h"
#include "testsupport/Platform/PrivateMessageBus.h"
#include "testsupport/RunTask.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace tolm;
using tolm::testing::waitUntil;

// A service on the private bus, served from a thread of its own so that blocking calls reach it.
class FakeService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    void publish(PrivateMessageBus& bus, const QString& name, const QString& path) {
        QDBusConnection connection = bus.connect(name + QStringLiteral(".fake"));
        m_thread.start();
        moveToThread(&m_thread);
        ASSERT_TRUE(connection.registerVirtualObject(path, this));
        ASSERT_TRUE(connection.registerService(name));
    }
    ~FakeService() override {
        m_thread.quit();
        m_thread.wait();
    }

protected:
    QMutex m_mutex;

private:
    QThread m_thread;
};

// The policy kit's authority: allows the listed users and records what it was asked.
class FakeAuthority final : public FakeService {
public:
    struct Question {
        QString subjectKind;
        quint32 pid = 0;
        quint64 startTime = 0;
        qint32 uid = -1;
        QString action;
        quint32 flags = 0;
    };

    QSet<qint32> allowed;

    QList<Question> questions() {
        QMutexLocker lock(&m_mutex);
        return m_questions;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("CheckAuthorization") || message.arguments().size() != 5) {
            return false;
        }
        const QList<QVariant> arguments = message.arguments();
        Question question;
        QVariantMap details;
        const QDBusArgument subject = arguments[0].value<QDBusArgument>();
        subject.beginStructure();
        subject >> question.subjectKind >> details;
        subject.endStructure();
        question.pid = details.value(QStringLiteral("pid")).toUInt();
        question.startTime = details.value(QStringLiteral("start-time")).toULongLong();
        question.uid = details.value(QStringLiteral("uid")).toInt();
        question.action = arguments[1].toString();
        question.flags = arguments[3].toUInt();
        bool authorized = false;
        {
            QMutexLocker lock(&m_mutex);
            m_questions.append(question);
            authorized = allowed.contains(question.uid);
        }
        QDBusArgument result;
        result.beginStructure();
        result << authorized << false;
        result.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        result.endMap();
        result.endStructure();
        connection.send(message.createReply(QVariant::fromValue(result)));
        return true;
    }

private:
    QList<Question> m_questions;
};

// logind's manager object, as far as its lid settings go.
class FakeLogind final : public FakeService {
public:
    explicit FakeLogind(QVariantMap properties)
        : m_properties(std::move(properties)) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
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

class SystemBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.isRunning()) {
            GTEST_SKIP() << "dbus-daemon could not be started";
        }
    }

    std::optional<bool> authorize(PolkitHoldAuthority& authority, const PeerCredentials& peer) {
        std::optional<bool> answer;
        authority.authorize(peer, [&](bool allowed) { answer = allowed; });
        waitUntil([&] { return answer.has_value(); });
        return answer;
    }

    PrivateMessageBus bus;
};

TEST_F(SystemBus, ThePolicyKitDecidesForTheCallingProcessByIdAndStartTime) {
    FakeAuthority authority;
    authority.allowed = {1000};
    authority.publish(bus, QStringLiteral("org.freedesktop.PolicyKit1"),
                      QStringLiteral("/org/freedesktop/PolicyKit1/Authority"));
    PolkitHoldAuthority polkit(bus.connect(QStringLiteral("daemon")));

    EXPECT_EQ(authorize(polkit, PeerCredentials{4242, 1000, 1000, 987654}), true);
    EXPECT_EQ(authorize(polkit, PeerCredentials{4243, 1001, 1001, 987655}), false);
    const auto questions = authority.questions();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].subjectKind, "unix-process");
    EXPECT_EQ(questions[0].pid, 4242u);
    EXPECT_EQ(questions[0].startTime, 987654u);
    EXPECT_EQ(questions[0].uid, 1000);
    EXPECT_EQ(questions[0].action, "com.ardenfel.tolm.mac.awake.hold");
    EXPECT_EQ(questions[0].flags, 0u); // nobody is asked for a password on the caller's behalf

    // Without a start time a reused process id could pass for the caller: refused without asking.
    EXPECT_EQ(authorize(polkit, PeerCredentials{4242, 1000, 1000, 0}), false);
    EXPECT_EQ(authority.questions().size(), 2);
}

TEST_F(SystemBus, NoPolicyKitMeansNoHold) {
    PolkitHoldAuthority polkit(bus.connect(QStringLiteral("daemon")));
    EXPECT_EQ(authorize(polkit, PeerCredentials{4242, 1000, 1000, 987654}), false);
}

TEST_F(SystemBus, LogindsLidSettingsGiveTheClosedLidAction) {
    FakeLogind logind({{QStringLiteral("HandleLidSwitch"), QStringLiteral("suspend")},
                       {QStringLiteral("HandleLidSwitchExternalPower"), QStringLiteral("ignore")},
                       {QStringLiteral("HandleLidSwitchDocked"), QStringLiteral("ignore")},
                       {QStringLiteral("Docked"), false}});
    logind.publish(bus, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"));
    LogindLidPolicy policy(bus.connect(QStringLiteral("daemon")));
    EXPECT_EQ(policy.closedLidAction(false), "suspend");
    EXPECT_EQ(policy.closedLidAction(true), "ignore");
}

TEST_F(SystemBus, NoLogindMeansNoKnownAction) {
    LogindLidPolicy policy(bus.connect(QStringLiteral("daemon")));
    EXPECT_EQ(policy.closedLidAction(false), std::nullopt);
}

} // namespace
