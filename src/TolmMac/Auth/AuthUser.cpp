/*
 * Derives a user's shown name and initials and turns the record to and from JSON. The name falls
 * back to the e-mail address and then to a fixed text, and the initials are cut from the result,
 * so neither is empty.
 */
#include "TolmMac/Auth/AuthUser.h"

#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/Text.h"

#include <QStringList>

namespace tolm {

QString AuthUser::displayName() const {
    // The trimming only tests for a blank name; the name itself is returned with its spaces.
    if (name && !Text::trimmedSpacesAndTabs(*name).isEmpty()) {
        return *name;
    }
    if (email) {
        const QStringList pieces = email->split(QLatin1Char('@'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) {
            return pieces.first();
        }
    }
    return QStringLiteral("Tolm user");
}

QString AuthUser::initials() const {
    // "jo.van-berg" gives the pieces "jo", "van" and "berg", of which the first two make "JV".
    // Repeated separators add no empty piece.
    QStringList pieces;
    QString piece;
    for (const QChar character : displayName()) {
        if (character == QLatin1Char(' ') || character == QLatin1Char('.') || character == QLatin1Char('_') ||
            character == QLatin1Char('-')) {
            if (!piece.isEmpty()) {
                pieces.append(std::exchange(piece, QString()));
            }
        } else {
            piece.append(character);
        }
    }
    if (!piece.isEmpty()) {
        pieces.append(piece);
    }
    QString letters;
    for (qsizetype i = 0; i < pieces.size() && i < 2; ++i) {
        // Takes a whole grapheme, so a letter with a combining accent is not cut apart.
        letters += Text::graphemePrefix(pieces[i], 1);
    }
    // A name of separators only, such as "--", leaves no piece.
    if (letters.isEmpty()) {
        letters = QStringLiteral("T");
    }
    return letters.toUpper();
}

QJsonObject AuthUser::json() const {
    QJsonObject object{{"id", id}};
    if (email) {
        object.insert("email", *email);
    }
    if (name) {
        object.insert("name", *name);
    }
    if (avatarURL) {
        object.insert("avatarURL", avatarURL->toString(QUrl::FullyEncoded));
    }
    return object;
}

std::optional<AuthUser> AuthUser::fromJson(const QJsonObject& object) {
    StrictJSONReader reader(object);
    AuthUser user;
    user.id = reader.requiredText(QLatin1StringView("id"));
    user.email = reader.optionalText(QLatin1StringView("email"));
    user.name = reader.optionalText(QLatin1StringView("name"));
    if (const auto address = reader.optionalText(QLatin1StringView("avatarURL"))) {
        const QUrl url(*address, QUrl::StrictMode);
        // An address without a scheme, such as "photo.png", fails the whole record, not just the
        // photo.
        if (!url.isValid() || url.isRelative()) {
            return std::nullopt;
        }
        user.avatarURL = url;
    }
    if (!reader.ok()) {
        return std::nullopt;
    }
    return user;
}

} // namespace tolm
