/*
 * Turns version text into three numbers and back. Reading gives nothing unless exactly three
 * decimal parts remain once dashes and suffix are cut off, so description() never prints a suffix.
 */
#include "TolmCore/SemanticVersion.h"

#include "TolmCore/Text.h"

#include <QStringList>

#include <limits>

namespace tolm {

std::optional<SemanticVersion> SemanticVersion::parse(const QString& text) {
    const QString trimmed = Text::trimmedSpacesAndTabs(text);
    qsizetype start = 0;
    // Leading dashes are passed first so that the next dash found starts the suffix:
    // "--1.2.3-beta" leaves "1.2.3".
    while (start < trimmed.size() && trimmed.at(start) == u'-') {
        ++start;
    }
    qsizetype end = trimmed.indexOf(u'-', start);
    if (end < 0) {
        end = trimmed.size();
    }
    const QStringView core = QStringView(trimmed).mid(start, end - start);
    const auto pieces = core.split(u'.');
    if (pieces.size() != 3) {
        return std::nullopt;
    }
    const auto major = Text::wholeDecimal(pieces[0]);
    const auto minor = Text::wholeDecimal(pieces[1]);
    const auto patch = Text::wholeDecimal(pieces[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    return SemanticVersion{*major, *minor, *patch};
}

QString SemanticVersion::description() const {
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

} // namespace tolm
