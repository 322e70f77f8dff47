/*
 * Keeps each flag as one bit and emits a change only after the new value is stored.
 */
#include "TolmMac/UI/Chat/ChatPageState.h"

namespace tolm {

void ChatPageState::set(Flag flag, bool on) {
    if (get(flag) == on) {
        return;
    }
    m_flags = on ? m_flags | bit(flag) : m_flags & ~bit(flag);
    Q_EMIT changed(flag);
}

} // namespace tolm
