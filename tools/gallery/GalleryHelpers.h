#pragma once

#include <QColor>
#include <QString>
#include <QTextStream>
#include <QWidget>

#include <functional>
#include <memory>
#include <span>

namespace tolm::gallery {

// Lets timers, decoding threads and queued work run for a while, so that what is drawn has settled.
void settle(int milliseconds);

// A landscape in the two sky colours, as base64 PNG data of an image attachment.
QString encodedPicture(int width, int height, QColor from, QColor to);

struct NamedSheet {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Shows each sheet at rest (laid out, without a keyboard focus ring) and saves it as NAME-LOOK.png in the
// folder; false when a picture could not be written.
bool renderNamedSheets(std::span<const NamedSheet> sheets, const QString& folder, const QString& lookName,
                       QTextStream& log);

} // namespace tolm::gallery
