#include "TolmCore/TolmChatThread.h"

#include "TolmCore/StrictJSON.h"

namespace tolm {

TolmChatThread TolmChatThread::decode(const QJsonValue& value) {
    const QJsonObject object = StrictJSON::object(value, "a thread");
    TolmChatThread thread;
    thread.id = StrictJSON::requiredString(object, QStringLiteral("id"));
    thread.title = StrictJSON::optionalString(object, QStringLiteral("title"));
    thread.kind = StrictJSON::optionalString(object, QStringLiteral("kind"));
    thread.pinned = StrictJSON::optionalBool(object, QStringLiteral("pinned"));
    if (const auto match = StrictJSON::optionalObject(object, QStringLiteral("match"))) {
        thread.match = Match{StrictJSON::optionalString(*match, QStringLiteral("messageId")),
                             StrictJSON::requiredString(*match, QStringLiteral("excerpt"))};
    }
    return thread;
}

QString TolmChatThread::displayTitle() const {
    if (kind == QStringLiteral("hey_tolm")) {
        return QStringLiteral("Hey Tolm");
    }
    if (!title || title->isEmpty()) {
        return QStringLiteral("New chat");
    }
    return *title;
}

} // namespace tolm
