/*
 * Decodes each authorization query from the bus, stores it, and grants it only when the subject's
 * uid is in the allowed set. Queries are handled on the service's own thread while the test reads
 * them from another, so the list is guarded by the inherited mutex.
 */
#pragma once

#include "testsupport/Platform/FakeBusService.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QList>
#include <QSet>

namespace tolm::testing {

// The policy kit's authority: allows the listed users and records what it was asked.
class FakePolkitAuthority final : public FakeBusService {
public:
    struct Question {
        QString subjectKind;
        quint32 pid = 0;
        quint64 startTime = 0;
        qint32 uid = -1;
        QString action;
        quint32 flags = 0;
    };

    // Fill this before the first query arrives, since the service thread reads it. An empty set
    // refuses everyone.
    QSet<qint32> allowed;

    QList<Question> questions() {
        QMutexLocker lock(&m_mutex);
        // Returns a copy made under the lock, so the test can go through it while more queries
        // come in.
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
        // The subject is a D-Bus structure of a kind and a map of details, and has to be read in
        // exactly that order.
        subject.beginStructure();
        subject >> question.subjectKind >> details;
        subject.endStructure();
        // A detail missing from the map reads as 0.
        question.pid = details.value(QStringLiteral("pid")).toUInt();
        question.startTime = details.value(QStringLiteral("start-time")).toULongLong();
        question.uid = details.value(QStringLiteral("uid")).toInt();
        question.action = arguments[1].toString();
        question.flags = arguments[3].toUInt();
        bool authorized = false;
        {
            // The lock covers only the shared data and is released before the reply is built and
            // sent.
            QMutexLocker lock(&m_mutex);
            m_questions.append(question);
            authorized = allowed.contains(question.uid);
        }
        QDBusArgument result;
        result.beginStructure();
        result << authorized << false;
        // The details map is empty but must still be opened with its key and value types, because
        // they are part of the reply's D-Bus signature.
        result.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        result.endMap();
        result.endStructure();
        connection.send(message.createReply(QVariant::fromValue(result)));
        return true;
    }

private:
    QList<Question> m_questions;
};

} // namespace tolm::testing
