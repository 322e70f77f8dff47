#pragma once

namespace tolm {

// Whether the attachment widgets show a remove button; its press is reported by their `removeRequested`.
enum class ChatAttachmentRemoval { hidden, offered };

} // namespace tolm
