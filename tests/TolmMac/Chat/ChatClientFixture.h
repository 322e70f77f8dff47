#pragma once

#include "TolmMac/Chat/TolmChatClient.h"
#include "TolmMac/Support/HttpTransport.h"
#include "devservice/DevService.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <memory>

namespace tolm::testing {

// The chat client against the stand-in over loopback; the token source answers "stale" on a first attempt
// and "fresh" on a repeat, and the stand-in accepts only "fresh" unless a test says otherwise.
class ChatClientFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.chat().setAcceptedToken(QStringLiteral("stale"));
        client = std::make_unique<TolmChatClient>(
            transport, service.origin(), [this](bool retried) -> QCoro::Task<QString> {
                tokenCalls.append(retried);
                co_return retried ? QStringLiteral("fresh") : QStringLiteral("stale");
            });
    }

    QList<devservice::ServerRequest> chatRequests() const {
        return service.receivedRequestsUnder(QStringLiteral("/v1/chat/"));
    }

    static QJsonObject thread(const QString& id, const QString& title) {
        return {{"id", id}, {"title", title}};
    }
    static QJsonObject message(qint64 seq, const QString& text) {
        return {{"id", QStringLiteral("m%1").arg(seq)},
                {"seq", seq},
                {"role", "user"},
                {"kind", "text"},
                {"content", QJsonObject{{"text", text}}}};
    }

    static constexpr const char* threadId = "6f1c2a34-0b5d-4e7f-9a1b-2c3d4e5f6a7b";

    ManualClock clock;
    devservice::DevService service{clock};
    HttpTransport transport{clock};
    std::unique_ptr<TolmChatClient> client;
    QList<bool> tokenCalls;
};

} // namespace tolm::testing
