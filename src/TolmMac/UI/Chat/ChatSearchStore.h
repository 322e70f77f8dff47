#pragma once

#include "TolmCore/TolmChatPage.h"
#include "TolmCore/TolmChatThread.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolm {

// What the chat search panel uses of the chat store.
class ChatSearchStore : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // One page of the service's thread search; throws on any failure.
    virtual QCoro::Task<TolmChatPage> searchThreads(QString query, std::optional<QString> cursor) = 0;
    // Opens a thread in the chat page.
    virtual QCoro::Task<> select(TolmChatThread thread) = 0;
    virtual void newChat() = 0;
    // True while a reply streams into the open chat.
    virtual bool sending() const = 0;

Q_SIGNALS:
    void sendingChanged();
};

} // namespace tolm
