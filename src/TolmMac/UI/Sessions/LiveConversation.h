#pragma once

#include "TolmCore/AssistantConversationState.h"

#include <QObject>

namespace tolm {

// The one conversation followed live over the assistant socket.
class LiveConversation : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const AssistantConversationState& state() const = 0;

Q_SIGNALS:
    // Fires only when the state differs from the one before.
    void stateChanged();
};

} // namespace tolm
