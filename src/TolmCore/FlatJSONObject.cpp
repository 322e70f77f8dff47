/*
 * Reads an object in one forward pass: parse() drives a Scanner that shares a single position
 * between all its steps, and collects key and value pairs until the closing brace. The first thing
 * the scanner does not accept ends the whole reading with nothing, so no partly filled object is
 * ever returned. Decoded text is built only for values; keys stay as the bytes between their
 * quotes.
 */
#include "TolmCore/FlatJSONObject.h"

namespace tolm {

namespace {

// More members than a streamed event has; a larger object goes to the full parser.
constexpr qsizetype maximumMembers = 16;

// A cursor over bytes it does not own, so the text must outlive it. A failed key() or string() may
// leave the position in mid-token; the caller has to give up then, not try another reading from
// there.
class Scanner {
public:
    explicit Scanner(QByteArrayView text)
        : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }

    void skipSpace() {
        while (!atEnd() && isSpace(m_text[m_at])) {
            ++m_at;
        }
    }

    // Space before the expected byte is skipped even when the byte does not match, but the byte
    // itself is then left in place. That lets parse() test for '}' first and go on to read a key.
    bool consume(char expected) {
        skipSpace();
        if (atEnd() || m_text[m_at] != expected) {
            return false;
        }
        ++m_at;
        return true;
    }

    // A key: plain bytes between quotes, without escapes or control characters.
    std::optional<QByteArray> key() {
        if (!consume('"')) {
            return std::nullopt;
        }
        const qsizetype start = m_at;
        while (!atEnd()) {
            const char byte = m_text[m_at];
            if (byte == '"') {
                // The length uses the position before the increment, so the key excludes its
                // closing quote while the cursor moves past it.
                return m_text.sliced(start, m_at++ - start).toByteArray();
            }
            if (byte == '\\' || isControl(byte)) {
                return std::nullopt;
            }
            ++m_at;
        }
        return std::nullopt;
    }

    // Plain bytes are converted in whole runs, and a run ends only at a quote or a backslash. Both
    // are ASCII and never occur inside a multi-byte UTF-8 sequence, so no character is cut. For
    // a\nb the run "a" is added, then the line feed, then the run "b".
    std::optional<QString> string() {
        if (!consume('"')) {
            return std::nullopt;
        }
        QString value;
        qsizetype start = m_at;
        while (!atEnd()) {
            const char byte = m_text[m_at];
            if (byte == '"') {
                value += QString::fromUtf8(m_text.sliced(start, m_at - start));
                ++m_at;
                return value;
            }
            if (isControl(byte)) {
                return std::nullopt;
            }
            if (byte != '\\') {
                ++m_at;
                continue;
            }
            value += QString::fromUtf8(m_text.sliced(start, m_at - start));
            ++m_at;
            if (!escape(value)) {
                return std::nullopt;
            }
            // The next run starts after the escape; otherwise the escape's own bytes would be
            // copied into the value as well.
            start = m_at;
        }
        return std::nullopt;
    }

private:
    static bool isSpace(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and non-ASCII
    // text would count as control characters.
    static bool isControl(char byte) { return static_cast<unsigned char>(byte) < 0x20; }

    // The escape after a backslash, appended to `value`.
    bool escape(QString& value) {
        if (atEnd()) {
            return false;
        }
        const char kind = m_text[m_at++];
        switch (kind) {
        case '"':
        case '\\':
        case '/':
            value += QChar::fromLatin1(kind);
            return true;
        case 'b':
            value += u'\b';
            return true;
        case 'f':
            value += u'\f';
            return true;
        case 'n':
            value += u'\n';
            return true;
        case 'r':
            value += u'\r';
            return true;
        case 't':
            value += u'\t';
            return true;
        case 'u':
            return unicodeEscape(value);
        default:
            return false;
        }
    }

    // Each digit shifts the earlier ones up by four bits: "00e9" goes through 0, 0, 0xe and ends
    // as 0xe9. The length is checked once, before the loop reads four bytes unchecked.
    std::optional<char16_t> hexUnit() {
        if (m_at + 4 > m_text.size()) {
            return std::nullopt;
        }
        char16_t unit = 0;
        for (int index = 0; index < 4; ++index) {
            const char digit = m_text[m_at++];
            unit <<= 4;
            if (digit >= '0' && digit <= '9') {
                unit |= static_cast<char16_t>(digit - '0');
            } else if (digit >= 'a' && digit <= 'f') {
                unit |= static_cast<char16_t>(digit - 'a' + 10);
            } else if (digit >= 'A' && digit <= 'F') {
                unit |= static_cast<char16_t>(digit - 'A' + 10);
            } else {
                return std::nullopt;
            }
        }
        return unit;
    }

    // Only whole characters: a surrogate must come as a high and low pair.
    bool unicodeEscape(QString& value) {
        const auto unit = hexUnit();
        if (!unit || QChar::isLowSurrogate(*unit)) {
            return false;
        }
        if (!QChar::isHighSurrogate(*unit)) {
            value += QChar(*unit);
            return true;
        }
        if (m_at + 2 > m_text.size() || m_text[m_at] != '\\' || m_text[m_at + 1] != 'u') {
            return false;
        }
        m_at += 2;
        const auto low = hexUnit();
        if (!low || !QChar::isLowSurrogate(*low)) {
            return false;
        }
        value += QChar(*unit);
        value += QChar(*low);
        return true;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

} // namespace

std::optional<FlatJSONObject> FlatJSONObject::parse(QByteArrayView utf8) {
    Scanner scanner(utf8);
    if (!scanner.consume('{')) {
        return std::nullopt;
    }
    FlatJSONObject object;
    // An empty object skips the loop. Otherwise every comma must be followed by another member, so
    // {"a":"b",} fails at the next key().
    if (!scanner.consume('}')) {
        do {
            auto key = scanner.key();
            if (!key || !scanner.consume(':')) {
                return std::nullopt;
            }
            auto value = scanner.string();
            // The size is tested before the append, so a sixteenth member is accepted and a
            // seventeenth makes the whole reading fail.
            if (!value || object.m_members.size() == maximumMembers) {
                return std::nullopt;
            }
            for (const Member& member : object.m_members) {
                if (member.first == *key) {
                    return std::nullopt;
                }
            }
            object.m_members.append({std::move(*key), std::move(*value)});
        } while (scanner.consume(','));
        if (!scanner.consume('}')) {
            return std::nullopt;
        }
    }
    scanner.skipSpace();
    if (!scanner.atEnd()) {
        return std::nullopt;
    }
    return object;
}

} // namespace tolm
