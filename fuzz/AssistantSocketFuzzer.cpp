#include "FuzzInput.h"
#include "TolmCore/AssistantConversationState.h"
#include "TolmCore/AssistantServerEvent.h"

#include <QDateTime>
#include <QTimeZone>

using namespace tolm;

// Each input is a run of frames separated by NUL bytes, applied in order to one conversation, as the
// socket would receive them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    AssistantConversationState state;
    for (const QByteArray& frame : fuzzing::bytes(data, size).split('\0')) {
        const AssistantServerEvent event = AssistantServerEvent::decodeUtf8(frame, now);
        state.apply(event, now);
        fuzzing::require(state.messages.size() <= AssistantConversationState::maximumMessages, "message cap");
        for (const AssistantMessage& message : state.messages) {
            fuzzing::require(message.text.size() <= 2 * AssistantConversationState::maximumText + 16,
                             "line text stays bounded");
        }
    }
    return 0;
}
