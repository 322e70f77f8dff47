#include "TolmCore/SemanticVersion.h"

#include "TolmCore/Text.h"

#include <QStringList>

#include <limits>

namespace tolm {

static std::optional<qint64> readPiece(QStringView piece) {
    if (piece.startsWith(u'+')) {
        piece = piece.mid(1);
    }
    if (!Text::isAsciiDigits(piece)) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (QChar character : piece) {
        const int digit = character.unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::optional<SemanticVersion> SemanticVersion::parse(const QString& text) {
    const QString trimmed = Text::trimmedSpacesAndTabs(text);
    qsizetype start = 0;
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
    const auto major = readPiece(pieces[0]);
    const auto minor = readPiece(pieces[1]);
    const auto patch = readPiece(pieces[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    return SemanticVersion{*major, *minor, *patch};
}

QString SemanticVersion::description() const {
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

} // namespace tolm
