#pragma once

#include "TolmMac/UI/Chat/TolmChatMessageView.h"
#include "TolmMac/UI/Home/HomeViewModels.h"

namespace tolm {

class ChatAttachmentChooser;
class ChatPageHost;
class ChatPageStore;
class Clock;
class TimerFactory;

// The narrow models the chat page is built over; each outlives the page.
struct ChatPageModels {
    ChatPageStore& store;
    ChatPageHost& host;
    // This Mac's overview and connection pill.
    HomeViewModels home;
    // The greeting's hour.
    const Clock& clock;
    // The page's polling loops.
    TimerFactory& timers;
    // The cards of the computer tasks replies refer to; none without it.
    TolmChatMessageView::TaskCardFactory taskCards = nullptr;
    // Where the composer's files are chosen; the desktop's file dialog without it.
    ChatAttachmentChooser* attachmentChooser = nullptr;
};

} // namespace tolm
