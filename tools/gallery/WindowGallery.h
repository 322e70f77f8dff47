#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the real main window on each page in the current look: at the usual size with a few items
// ("window-<page>-few-<look>.png") and at the smallest size with many items and long names
// ("window-<page>-many-<look>.png"), and with the chat search panel open over a few or many found chats
// ("window-chat-search-few|many-<look>.png"); false when a file could not be written.
bool renderWindowSheets(const QString& folder, const QString& lookName, QTextStream& log);

} // namespace tolm::gallery
