#pragma once

#include "TolmCore/TolmChatAttachment.h"
#include "TolmMac/Chat/TolmChatAttachmentSource.h"

#include <QStringList>

#include <stop_token>

// Turns a file or a pasted image into a chat attachment: the kind from the file-name extension, a size
// limit per kind, large or unusual images re-encoded as PNG or JPEG of at most 2,000,000 bytes.
namespace tolm::ChatAttachmentPreparation {

inline constexpr qsizetype maximumImageBytes = 32'000'000;
inline constexpr qsizetype maximumPdfBytes = 2'000'000;
inline constexpr int maximumPassThroughSide = 4096;
inline constexpr int reencodingSides[] = {2048, 1600, 1200};
inline constexpr int jpegQuality = 85;
// Decoding more than this many megabytes of pixels fails instead of exhausting memory.
inline constexpr int decodeAllocationLimitMegabytes = 512;

// Blocks for file input and image work; call it off the main thread. Returns an attachment that passes
// `isValid()`. Throws UserFacingError with the sentence for the user, `Cancelled` when a stop was requested
// (looked at on entry and before each re-encoding step), or `Error` when the file cannot be read.
TolmChatAttachment prepare(const TolmChatAttachmentSource& source, std::stop_token cancellation = {});

// The content types a file chooser offers: images, PDF, plain text, CSV, Markdown.
QStringList supportedTypes();

} // namespace tolm::ChatAttachmentPreparation
