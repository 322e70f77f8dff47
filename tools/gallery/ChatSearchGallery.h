#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the real window with the chat search panel open in each of its states (recent chats, results with
// excerpts, loading, too short, failed, no matches, a reply streaming) as "chat-search-<state>-<look>.png";
// false when a file could not be written.
bool renderChatSearchSheets(const QString& folder, const QString& lookName, QTextStream& log);

} // namespace tolm::gallery
