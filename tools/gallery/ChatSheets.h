/*
 * Declares two sheet builders for the chat; the caller owns each returned sheet.
 */
#pragma once

#include "GallerySheet.h"

#include <memory>

namespace tolm::gallery {

std::unique_ptr<Sheet> chatMessageBodySheet();
std::unique_ptr<Sheet> chatAttachmentsSheet();

} // namespace tolm::gallery
