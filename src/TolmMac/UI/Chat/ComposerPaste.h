#pragma once

#include <QString>

#include <optional>

class QMimeData;

// Decides whether a paste into the composer is meant as text or as attachments.
namespace tolm::ComposerPaste {

// False when the pasteboard carries local files (they are attachments), else the decision for its text.
bool prefersText(const QMimeData& pasteboard);
// False for no text or only blanks, and for one web address (http or https) without blanks, which may be
// an image copied from a browser; true for any other text.
bool prefersText(const std::optional<QString>& string);

} // namespace tolm::ComposerPaste
