/*
 * Starts from a copy of the surrounding format and overrides only what the run calls for, so the
 * block's own colour carries through to text that is not a link.
 */
#include "TolmMac/UI/Components/InlineRunFormat.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QFont>

namespace tolm {

QTextCharFormat inlineRunFormat(const QTextCharFormat& surrounding, const InlineRun& run, double pixelSize) {
    QTextCharFormat format = surrounding;
    QFont font = run.code ? Fonts::code(pixelSize * 0.93) : surrounding.font();
    // The weight is read from the surrounding font, because for a code run `font` is already a
    // different one that knows nothing of a bold block.
    if (run.strong || surrounding.font().weight() >= QFont::DemiBold) {
        font.setWeight(QFont::DemiBold);
    }
    font.setItalic(run.emphasis);
    format.setFont(font);
    if (run.code) {
        format.setBackground(Theme::selection());
    }
    if (!run.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(run.link.toString(QUrl::FullyEncoded));
        format.setForeground(Theme::accent());
        format.setFontUnderline(true);
        format.setToolTip(plainToolTip(run.link.toDisplayString()));
    }
    return format;
}

} // namespace tolm
