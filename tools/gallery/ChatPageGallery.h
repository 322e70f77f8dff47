#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the chat page in its main states (empty, mid-reply, with an error, with attachments) in the current
// look, each file named "chat-page-<state>-<lookName>.png"; false when a file could not be written.
bool renderChatPageSheets(const QString& folder, const QString& lookName, QTextStream& log);

} // namespace tolm::gallery
