/*
 * Checks references to computer tasks while reading them and turns provider names into display
 * names. decodeIfValid() wraps the strict decode() and turns its DecodingError into nothing, so a
 * bad reference need not fail the object around it.
 */
#include "TolmCore/TolmComputerTaskReference.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/UuidText.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tolm {

TolmComputerTaskReference TolmComputerTaskReference::decode(const QJsonValue& value) {
    StrictJSONReader reader = StrictJSONReader::ofValue(value);
    TolmComputerTaskReference reference{reader.requiredText("kind"_L1), reader.requiredText("taskId"_L1),
                                        reader.requiredText("provider"_L1)};
    reader.throwIfFailed("task reference");
    // Anchored at the very end: "$" alone would also accept a trailing line break.
    static const QRegularExpression providerPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_-]{0,47}")));
    // The provider must have 1 to 48 characters and begin with a lowercase letter: "my-tool"
    // passes, "9lives" and "My-tool" do not. The task id may use either case and is kept as
    // received.
    if (reference.kind != QLatin1String("computer_task") || !UuidText::isValid(reference.taskId) ||
        !providerPattern.match(reference.provider).hasMatch()) {
        throw DecodingError(QStringLiteral("Invalid task reference"));
    }
    return reference;
}

std::optional<TolmComputerTaskReference> TolmComputerTaskReference::decodeIfValid(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    try {
        return decode(value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

QString TolmComputerTaskReference::displayName(const QString& provider) {
    if (provider == QLatin1String("codex")) {
        return QStringLiteral("Codex");
    }
    if (provider == QLatin1String("claude")) {
        return QStringLiteral("Claude");
    }
    // Two provider values share one display name, so the name cannot serve as a key; id() uses the
    // raw provider.
    if (provider == QLatin1String("quib") || provider == QLatin1String("zudivuv")) {
        return QStringLiteral("Zudivuv");
    }
    QString spaced = provider;
    spaced.replace(u'_', u' ').replace(u'-', u' ');
    QStringList words = spaced.split(u' ');
    for (QString& word : words) {
        // Doubled separators give empty words, which stay in the list: "my_tool-x" becomes "My
        // Tool X", while "a__b" keeps two spaces between A and B.
        if (!word.isEmpty()) {
            word = word.left(1).toUpper() + word.mid(1).toLower();
        }
    }
    return words.join(u' ');
}

} // namespace tolm
