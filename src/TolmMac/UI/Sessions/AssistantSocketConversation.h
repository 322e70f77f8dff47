#pragma once

#include "TolmMac/UI/Sessions/LiveConversation.h"

namespace tolm {

class AssistantSocket;

// The live conversation as the assistant socket follows it.
class AssistantSocketConversation final : public LiveConversation {
    Q_OBJECT

public:
    explicit AssistantSocketConversation(AssistantSocket& socket, QObject* parent = nullptr);

    const AssistantConversationState& state() const override;

private:
    AssistantSocket& m_socket;
};

} // namespace tolm
