#pragma once

#include "TolmCore/TolmChatThread.h"

#include <QList>

namespace tolm {

// One page of the thread list or of the thread search. One malformed thread fails the page.
struct TolmChatPage {
    QList<TolmChatThread> threads;
    std::optional<QString> nextCursor;

    static TolmChatPage decode(const QJsonValue& value);

    friend bool operator==(const TolmChatPage&, const TolmChatPage&) = default;
};

} // namespace tolm
