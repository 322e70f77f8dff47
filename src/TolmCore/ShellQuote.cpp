/*
 * Wraps text in single quotes: it's becomes 'it'\''s', empty text becomes ''.
 */
#include "TolmCore/ShellQuote.h"

namespace tolm::ShellQuote {

QString word(const QString& word) {
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace tolm::ShellQuote
