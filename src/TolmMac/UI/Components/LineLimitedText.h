#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace tolm::LineLimitedText {

// Plain text wrapped at word boundaries (anywhere in a word too long for a line) to at most a number of
// lines, the last one ending in an ellipsis when the text runs on. A line break in the text starts a line.
QStringList lines(const QString& text, const QFont& font, double width, int maximumLines);

} // namespace tolm::LineLimitedText
