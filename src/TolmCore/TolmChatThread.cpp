/*
 * Decodes a chat thread with its optional search match and picks the title to show.
 */
#include "TolmCore/TolmChatThread.h"

#include "TolmCore/StrictJSONReader.h"

using namespace Qt::Literals::StringLiterals;

namespace tolm {

TolmChatThread TolmChatThread::decode(const QJsonValue& value) {
    StrictJSONReader reader = StrictJSONReader::ofValue(value);
    TolmChatThread thread;
    thread.id = reader.requiredText("id"_L1);
    thread.title = reader.optionalText("title"_L1);
    thread.kind = reader.optionalText("kind"_L1);
    thread.pinned = reader.optionalFlag("pinned"_L1);
    if (const auto match = reader.optionalObject("match"_L1)) {
        StrictJSONReader matchReader(*match);
        thread.match =
            Match{matchReader.optionalText("messageId"_L1), matchReader.requiredText("excerpt"_L1)};
        // The match has its own reader and so its own check; a malformed match fails the whole
        // thread.
        matchReader.throwIfFailed("search match");
    }
    reader.throwIfFailed("thread");
    return thread;
}

QString TolmChatThread::displayTitle() const {
    // The kind is tested first, so such a thread shows this fixed name even when it has a title of
    // its own.
    if (kind == QStringLiteral("hey_tolm")) {
        return QStringLiteral("Hey Tolm");
    }
    if (!title || title->isEmpty()) {
        return QStringLiteral("New chat");
    }
    return *title;
}

} // namespace tolm
