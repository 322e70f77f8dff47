#pragma once

#include "GallerySheet.h"

#include <memory>

namespace tolm::gallery {

// The computer-task card in each state of its feed, collapsed and expanded, and inside a reply.
std::unique_ptr<Sheet> chatTaskCardSheet();

} // namespace tolm::gallery
