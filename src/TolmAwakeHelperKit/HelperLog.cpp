/*
 * Gives the daemon its two logging categories, each built once on first use, and trims client text
 * for the log.
 */
#include "TolmAwakeHelperKit/HelperLog.h"

#include "TolmCore/Text.h"

namespace tolm::HelperLog {

const QLoggingCategory& listener() {
    static const QLoggingCategory category("com.ardenfel.tolm.mac.awake.listener");
    return category;
}

const QLoggingCategory& helper() {
    static const QLoggingCategory category("com.ardenfel.tolm.mac.awake.helper");
    return category;
}

QString loggable(const QString& text) {
    constexpr qsizetype limit = 200;
    QString kept;
    for (const char32_t code : text.toUcs4()) {
        const auto category = QChar::category(code);
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            continue;
        }
        kept.append(QString::fromUcs4(&code, 1));
        // Stopping past 800 UTF-16 units bounds the grapheme count that follows. A shorter text,
        // or one of at most 200 graphemes, gets no ellipsis.
        if (kept.size() > limit * 4) {
            break;
        }
    }
    if (Text::exceedsGraphemes(kept, limit)) {
        return Text::graphemePrefix(kept, limit) + QStringLiteral("…");
    }
    return kept;
}

} // namespace tolm::HelperLog
