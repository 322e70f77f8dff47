#pragma once

#include "TolmMac/UI/Components/InlineMarkdown.h"

#include <QTextCharFormat>

namespace tolm {

// How an inline run of a message is drawn over the format of the text around it (its font and colour):
// code in the code font at `pixelSize`, strong text or text in a bold block in the bold weight, emphasis in
// italics, a link underlined in the accent colour with its address as a plain tooltip.
QTextCharFormat inlineRunFormat(const QTextCharFormat& surrounding, const InlineRun& run, double pixelSize);

} // namespace tolm
