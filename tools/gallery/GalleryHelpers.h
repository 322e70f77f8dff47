#pragma once

#include <QColor>
#include <QString>

namespace tolm::gallery {

// Lets timers, decoding threads and queued work run for a while, so that what is drawn has settled.
void settle(int milliseconds);

// A landscape in the two sky colours, as base64 PNG data of an image attachment.
QString encodedPicture(int width, int height, QColor from, QColor to);

} // namespace tolm::gallery
