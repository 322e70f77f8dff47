/*
 * Presents the socket as a live conversation: state is read straight from the socket, which must
 * outlive this object, and its change signal is passed on.
 */
#include "TolmMac/UI/Sessions/AssistantSocketConversation.h"

#include "TolmMac/Backend/AssistantSocket.h"

namespace tolm {

AssistantSocketConversation::AssistantSocketConversation(AssistantSocket& socket, QObject* parent)
    : LiveConversation(parent)
    , m_socket(socket) {
    connect(&socket, &AssistantSocket::stateChanged, this, &LiveConversation::stateChanged);
}

const AssistantConversationState& AssistantSocketConversation::state() const {
    return m_socket.state();
}

} // namespace tolm
