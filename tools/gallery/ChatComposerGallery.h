#pragma once

#include "GallerySheet.h"

#include <memory>

namespace tolm::gallery {

// The chat composer in its states: empty, a multi-line draft, attachments being prepared and ready, a reply
// running, the chat's and an attachment's failures, a draft over the limit, and files dragged over it.
std::unique_ptr<Sheet> chatComposerSheet();

} // namespace tolm::gallery
