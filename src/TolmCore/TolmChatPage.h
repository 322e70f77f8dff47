#pragma once

#include "TolmCore/TolmChatThread.h"

#include <QList>

namespace tolm {

// One page of the thread list or of the thread search. One malformed thread fails the page.
struct TolmChatPage {
    QList<TolmChatThread> threads;
    std::optional<QString> nextCursor;

    static TolmChatPage decode(const QJsonValue& value);
    // The same, keeping only the first `limit` threads: a page longer than was asked for is cut, and what
    // lies past the limit is not read.
    static TolmChatPage decode(const QJsonValue& value, qsizetype limit);

    friend bool operator==(const TolmChatPage&, const TolmChatPage&) = default;
};

} // namespace tolm
