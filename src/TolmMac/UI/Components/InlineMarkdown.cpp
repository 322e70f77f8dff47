#include "TolmMac/UI/Components/InlineMarkdown.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace tolm::InlineMarkdown {

namespace {

// A destination nested deeper in parentheses than this is not a link.
constexpr int deepestParentheses = 32;

bool isAsciiPunctuation(QChar c) {
    return c.unicode() < 128 && (c.isPunct() || c.isSymbol());
}

bool isWhitespaceAt(const QString& text, qsizetype index) {
    return index < 0 || index >= text.size() || text.at(index).isSpace();
}

bool isPunctuationAt(const QString& text, qsizetype index) {
    if (index < 0 || index >= text.size()) {
        return false;
    }
    const QChar c = text.at(index);
    return c.isPunct() || c.isSymbol();
}

bool isLinkSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// `indexOf` of one character that remembers its last answer, so that searches from rising positions cost
// one pass over the text however many there are.
class CharacterFinder {
public:
    CharacterFinder(const QString& text, QChar wanted)
        : m_text(text)
        , m_wanted(wanted) {}

    qsizetype from(qsizetype position) {
        if (position < m_searchedFrom || (m_found >= 0 && position > m_found)) {
            m_searchedFrom = position;
            m_found = m_text.indexOf(m_wanted, position);
        }
        return m_found;
    }

private:
    const QString& m_text;
    QChar m_wanted;
    qsizetype m_searchedFrom = std::numeric_limits<qsizetype>::max();
    qsizetype m_found = -1;
};

// One piece of the parsed text: text, a code span, an autolink, or a run of "*" or "_".
struct Piece {
    InlineRun run;
    // Where the link starts in the text of the piece its bracket was in; the text before it is not linked.
    qsizetype linkFrom = 0;
    bool delimiter = false;
    QChar marker;
    int count = 0;
    int original = 0;
    bool canOpen = false;
    bool canClose = false;
    // Neighbours among the delimiters that may still match; -1 at either end.
    qsizetype previous = -1;
    qsizetype next = -1;
    // Emphasis and strong emphasis start (+1) or end (-1) at this piece.
    int emphasisChange = 0;
    int strongChange = 0;
};

// A "[" that may open a link. It is text until a link closes it, so it costs no piece of its own: it lies in
// the text of the piece at `piece`, at `offset`.
struct Bracket {
    qsizetype piece = -1;
    qsizetype offset = 0;
    // The last delimiter before the bracket: emphasis inside the link text stays above it.
    qsizetype delimiterBottom = -1;
};

// Reads the text once from start to end; brackets, delimiters and code spans are matched with stacks and
// look-up tables instead of searches, so the time grows with the length of the text and nesting costs no
// stack depth.
class Parser {
public:
    explicit Parser(const QString& text)
        : m_text(text)
        , m_closingAngle(text, QLatin1Char('>'))
        , m_lineFeed(text, QLatin1Char('\n'))
        , m_doubleQuote(text, QLatin1Char('"'))
        , m_singleQuote(text, QLatin1Char('\''))
        , m_closingParenthesis(text, QLatin1Char(')')) {}

    QList<InlineRun> run() {
        qsizetype i = 0;
        while (i < m_text.size()) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\\') && i + 1 < m_text.size() && isAsciiPunctuation(m_text.at(i + 1))) {
                m_pending.append(m_text.at(i + 1));
                i += 2;
            } else if (c == QLatin1Char('`')) {
                i = codeSpan(i);
            } else if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
                i = delimiterRun(i);
            } else if (c == QLatin1Char('[')) {
                openBracket();
                ++i;
            } else if (c == QLatin1Char(']')) {
                i = closeBracket(i);
            } else if (c == QLatin1Char('<')) {
                i = autolink(i);
            } else {
                m_pending.append(c);
                ++i;
            }
        }
        flushText();
        const bool openerLeft = processEmphasis(-1);
        m_openEnded = m_openEnded || openerLeft || m_brackets.size() > m_activeFrom;
        return assembled();
    }

    // Whether text appended after the end could still close something opened in the text: a code span, an
    // emphasis or a link, including a link whose destination or title ran to the end.
    bool openEnded() const { return m_openEnded; }

private:
    qsizetype append(Piece piece) {
        m_pieces.push_back(std::move(piece));
        return qsizetype(m_pieces.size()) - 1;
    }

    void flushText() {
        if (!m_pending.isEmpty()) {
            Piece piece;
            piece.run.text = m_pending;
            append(std::move(piece));
            m_pending.clear();
        }
    }

    // The start of the next run of exactly `length` backquotes after `position`, or -1.
    qsizetype closingBackquotes(qsizetype position, qsizetype length) {
        if (!m_backquoteRunsFound) {
            m_backquoteRunsFound = true;
            for (qsizetype index = 0; index < m_text.size();) {
                if (m_text.at(index) != QLatin1Char('`')) {
                    ++index;
                    continue;
                }
                qsizetype end = index;
                while (end < m_text.size() && m_text.at(end) == QLatin1Char('`')) {
                    ++end;
                }
                m_backquoteRuns[end - index].push_back(index);
                index = end;
            }
        }
        const auto runs = m_backquoteRuns.find(length);
        if (runs == m_backquoteRuns.end()) {
            return -1;
        }
        const auto next = std::upper_bound(runs->second.begin(), runs->second.end(), position);
        return next == runs->second.end() ? -1 : *next;
    }

    qsizetype codeSpan(qsizetype start) {
        qsizetype end = start;
        while (end < m_text.size() && m_text.at(end) == QLatin1Char('`')) {
            ++end;
        }
        const qsizetype length = end - start;
        const qsizetype open = closingBackquotes(end - 1, length);
        if (open < 0) {
            // No closing run of the same length: the backquotes are text.
            m_openEnded = true;
            m_pending.append(m_text.mid(start, length));
            return end;
        }
        QString content = m_text.mid(end, open - end);
        if (content.size() >= 2 && content.startsWith(QLatin1Char(' ')) &&
            content.endsWith(QLatin1Char(' ')) && !content.trimmed().isEmpty()) {
            content = content.mid(1, content.size() - 2);
        }
        flushText();
        Piece piece;
        piece.run.text = content;
        piece.run.code = true;
        append(std::move(piece));
        return open + length;
    }

    qsizetype delimiterRun(qsizetype start) {
        const QChar marker = m_text.at(start);
        qsizetype end = start;
        while (end < m_text.size() && m_text.at(end) == marker) {
            ++end;
        }
        const bool beforeSpace = isWhitespaceAt(m_text, start - 1);
        const bool afterSpace = isWhitespaceAt(m_text, end);
        const bool beforePunct = isPunctuationAt(m_text, start - 1);
        const bool afterPunct = isPunctuationAt(m_text, end);
        const bool leftFlanking = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
        const bool rightFlanking = !beforeSpace && (!beforePunct || afterSpace || afterPunct);
        Piece piece;
        piece.delimiter = true;
        piece.marker = marker;
        piece.count = piece.original = int(end - start);
        piece.canOpen = leftFlanking;
        piece.canClose = rightFlanking;
        if (marker == QLatin1Char('_')) {
            piece.canOpen = leftFlanking && (!rightFlanking || beforePunct);
            piece.canClose = rightFlanking && (!leftFlanking || afterPunct);
        }
        flushText();
        const qsizetype index = append(std::move(piece));
        m_pieces[index].previous = m_lastDelimiter;
        if (m_lastDelimiter >= 0) {
            m_pieces[m_lastDelimiter].next = index;
        }
        m_lastDelimiter = index;
        return end;
    }

    void unlist(qsizetype index) {
        Piece& piece = m_pieces[index];
        if (piece.previous >= 0) {
            m_pieces[piece.previous].next = piece.next;
        }
        if (piece.next >= 0) {
            m_pieces[piece.next].previous = piece.previous;
        } else {
            m_lastDelimiter = piece.previous;
        }
        piece.previous = piece.next = -1;
    }

    void openBracket() {
        m_brackets.push_back(Bracket{qsizetype(m_pieces.size()), m_pending.size(), m_lastDelimiter});
        m_pending.append(QLatin1Char('['));
    }

    void popBracket() {
        m_brackets.pop_back();
        m_activeFrom = std::min(m_activeFrom, m_brackets.size());
    }

    qsizetype closeBracket(qsizetype close) {
        // Links hold no links: once one is made, the brackets opened before it are text.
        const bool active = !m_brackets.empty() && m_brackets.size() - 1 >= m_activeFrom;
        const std::optional<std::pair<QString, qsizetype>> destination =
            active ? inlineDestination(close) : std::nullopt;
        if (!destination) {
            if (!m_brackets.empty()) {
                popBracket();
            }
            m_pending.append(QLatin1Char(']'));
            return close + 1;
        }
        const Bracket bracket = m_brackets.back();
        popBracket();
        m_activeFrom = m_brackets.size();
        flushText();
        processEmphasis(bracket.delimiterBottom);
        Piece& first = m_pieces[bracket.piece];
        first.run.text.remove(bracket.offset, 1);
        if (const std::optional<QUrl> url = safeLink(QUrl(destination->first, QUrl::StrictMode))) {
            first.linkFrom = bracket.offset;
            for (std::size_t index = bracket.piece; index < m_pieces.size(); ++index) {
                m_pieces[index].run.link = *url;
            }
        }
        return destination->second;
    }

    qsizetype skipSpaces(qsizetype position) {
        if (position >= m_spacesFrom && position <= m_spacesEnd) {
            return m_spacesEnd;
        }
        qsizetype end = position;
        while (end < m_text.size() && isLinkSpace(m_text.at(end))) {
            ++end;
        }
        m_spacesFrom = position;
        m_spacesEnd = end;
        return end;
    }

    // The destination of "](destination "title")" after the bracket at `close`, and where it ends.
    std::optional<std::pair<QString, qsizetype>> inlineDestination(qsizetype close) {
        if (close + 1 >= m_text.size()) {
            m_openEnded = true;
            return std::nullopt;
        }
        if (m_text.at(close + 1) != QLatin1Char('(')) {
            return std::nullopt;
        }
        qsizetype i = skipSpaces(close + 2);
        QString destination;
        if (i < m_text.size() && m_text.at(i) == QLatin1Char('<')) {
            const qsizetype end = m_closingAngle.from(i + 1);
            const qsizetype lineFeed = m_lineFeed.from(i + 1);
            if (end < 0 || (lineFeed >= 0 && lineFeed < end)) {
                m_openEnded = m_openEnded || (end < 0 && lineFeed < 0);
                return std::nullopt;
            }
            destination = m_text.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            int parentheses = 0;
            while (i < m_text.size()) {
                const QChar c = m_text.at(i);
                if (c.isSpace() || c.category() == QChar::Other_Control) {
                    break;
                }
                if (c == QLatin1Char('\\') && i + 1 < m_text.size() && isAsciiPunctuation(m_text.at(i + 1))) {
                    destination.append(m_text.at(i + 1));
                    i += 2;
                    continue;
                }
                if (c == QLatin1Char('(')) {
                    if (++parentheses > deepestParentheses) {
                        return std::nullopt;
                    }
                } else if (c == QLatin1Char(')')) {
                    if (parentheses == 0) {
                        break;
                    }
                    --parentheses;
                }
                destination.append(c);
                ++i;
            }
        }
        i = skipSpaces(i);
        if (i < m_text.size() && (m_text.at(i) == QLatin1Char('"') || m_text.at(i) == QLatin1Char('\'') ||
                                  m_text.at(i) == QLatin1Char('('))) {
            const QChar opening = m_text.at(i);
            CharacterFinder& closing = opening == QLatin1Char('"')    ? m_doubleQuote
                                       : opening == QLatin1Char('\'') ? m_singleQuote
                                                                      : m_closingParenthesis;
            const qsizetype end = closing.from(i + 1);
            if (end < 0) {
                m_openEnded = true;
                return std::nullopt;
            }
            i = skipSpaces(end + 1);
        }
        if (i >= m_text.size()) {
            m_openEnded = true;
            return std::nullopt;
        }
        if (m_text.at(i) != QLatin1Char(')')) {
            return std::nullopt;
        }
        return std::pair(destination, i + 1);
    }

    qsizetype autolink(qsizetype start) {
        static const QRegularExpression uri(
            QStringLiteral("\\G<([A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^\\s<>]*)>"));
        static const QRegularExpression email(
            QStringLiteral("\\G<([A-Za-z0-9.!#$%&'*+/"
                           "=?^_`{|}~\\-]+@[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9]"
                           "(?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?)*)>"));
        QRegularExpressionMatch match = uri.match(m_text, start, QRegularExpression::NormalMatch,
                                                  QRegularExpression::AnchorAtOffsetMatchOption);
        QUrl url;
        if (match.hasMatch()) {
            url = QUrl(match.captured(1), QUrl::StrictMode);
        } else {
            match = email.match(m_text, start, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch()) {
                url = QUrl(QStringLiteral("mailto:") + match.captured(1), QUrl::StrictMode);
            }
        }
        if (!match.hasMatch()) {
            m_pending.append(QLatin1Char('<'));
            return start + 1;
        }
        flushText();
        Piece piece;
        piece.run.text = match.captured(1);
        if (const std::optional<QUrl> safe = safeLink(url)) {
            piece.run.link = *safe;
        }
        append(std::move(piece));
        return match.capturedEnd(0);
    }

    // Pairs the delimiters after `bottom` into emphasis; each pair styles the pieces between it, and the
    // delimiters between a pair become text. A closer that finds no opener records how far down it looked,
    // so that later closers of its kind look no further. True when an opener was left unmatched.
    bool processEmphasis(qsizetype bottom) {
        qsizetype closer = m_lastDelimiter;
        if (closer <= bottom) {
            return false;
        }
        while (m_pieces[closer].previous > bottom) {
            closer = m_pieces[closer].previous;
        }
        std::array<qsizetype, 12> openersBottom;
        openersBottom.fill(bottom);
        while (closer >= 0) {
            Piece& close = m_pieces[closer];
            if (!close.canClose) {
                closer = close.next;
                continue;
            }
            const std::size_t kind =
                (close.marker == QLatin1Char('*') ? 0 : 6) + (close.canOpen ? 3 : 0) + close.original % 3;
            qsizetype opener = close.previous;
            while (opener > openersBottom[kind]) {
                const Piece& open = m_pieces[opener];
                if (open.marker == close.marker && open.canOpen) {
                    const bool oddMatch = (open.canClose || close.canOpen) &&
                                          (open.original + close.original) % 3 == 0 &&
                                          !(open.original % 3 == 0 && close.original % 3 == 0);
                    if (!oddMatch) {
                        break;
                    }
                }
                opener = open.previous;
            }
            if (opener <= openersBottom[kind]) {
                openersBottom[kind] = close.previous;
                const qsizetype next = close.next;
                if (!close.canOpen) {
                    unlist(closer);
                }
                closer = next;
                continue;
            }
            Piece& open = m_pieces[opener];
            const bool strong = open.count >= 2 && close.count >= 2;
            open.count -= strong ? 2 : 1;
            close.count -= strong ? 2 : 1;
            (strong ? m_pieces[opener + 1].strongChange : m_pieces[opener + 1].emphasisChange) += 1;
            (strong ? close.strongChange : close.emphasisChange) -= 1;
            for (qsizetype between = open.next; between != closer;) {
                const qsizetype next = m_pieces[between].next;
                unlist(between);
                between = next;
            }
            if (open.count == 0) {
                unlist(opener);
            }
            if (close.count == 0) {
                const qsizetype next = close.next;
                unlist(closer);
                closer = next;
            }
        }
        // What is left above the bottom can no longer match: it is text.
        bool openerLeft = false;
        while (m_lastDelimiter > bottom) {
            openerLeft = openerLeft || m_pieces[m_lastDelimiter].canOpen;
            unlist(m_lastDelimiter);
        }
        return openerLeft;
    }

    QList<InlineRun> assembled() const {
        QList<InlineRun> result;
        const auto add = [&result](InlineRun run) {
            if (run.text.isEmpty()) {
                return;
            }
            if (!result.isEmpty()) {
                InlineRun& last = result.last();
                if (last.emphasis == run.emphasis && last.strong == run.strong && last.code == run.code &&
                    last.link == run.link) {
                    last.text += run.text;
                    return;
                }
            }
            result.append(std::move(run));
        };
        int emphasis = 0;
        int strong = 0;
        for (const Piece& piece : m_pieces) {
            emphasis += piece.emphasisChange;
            strong += piece.strongChange;
            InlineRun run = piece.run;
            if (piece.delimiter) {
                run.text = QString(piece.count, piece.marker);
            }
            run.emphasis = emphasis > 0;
            run.strong = strong > 0;
            if (piece.linkFrom > 0) {
                InlineRun before = run;
                before.text = run.text.left(piece.linkFrom);
                before.link = QUrl();
                add(std::move(before));
                run.text = run.text.mid(piece.linkFrom);
            }
            add(std::move(run));
        }
        return result;
    }

    const QString& m_text;
    QString m_pending;
    // Deques, not vectors: a long text makes many pieces, and a vector would hold the old and the new copy
    // each time it grows.
    std::deque<Piece> m_pieces;
    qsizetype m_lastDelimiter = -1;
    std::deque<Bracket> m_brackets;
    // Brackets below this place in the stack can no longer open a link.
    std::size_t m_activeFrom = 0;
    bool m_backquoteRunsFound = false;
    std::map<qsizetype, std::vector<qsizetype>> m_backquoteRuns;
    CharacterFinder m_closingAngle;
    CharacterFinder m_lineFeed;
    CharacterFinder m_doubleQuote;
    CharacterFinder m_singleQuote;
    CharacterFinder m_closingParenthesis;
    qsizetype m_spacesFrom = -1;
    qsizetype m_spacesEnd = -1;
    bool m_openEnded = false;
};

const QRegularExpression& mailAddresses() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[\p{L}\p{N}.!$'*+/^_`{|}~-]+@[\p{L}\p{N}](?:[\p{L}\p{N}.-]*[\p{L}\p{N}])?)"
                       R"((?:,[\p{L}\p{N}.!$'*+/^_`{|}~-]+@[\p{L}\p{N}](?:[\p{L}\p{N}.-]*[\p{L}\p{N}])?)*$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// A mail link as the desktop gets it: the addresses, and the subject and body when given; nothing else a
// mail program might act on (attachments, copies, headers).
std::optional<QUrl> mailLink(const QUrl& url) {
    const QString addresses = url.path(QUrl::FullyDecoded);
    if (!mailAddresses().match(addresses).hasMatch()) {
        return std::nullopt;
    }
    std::optional<QString> subject;
    std::optional<QString> body;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        const QString name = key.toLower();
        if (name == QLatin1String("subject") && !subject) {
            subject = value;
        } else if (name == QLatin1String("body") && !body) {
            body = value;
        }
    }
    QStringList fields;
    if (subject) {
        fields.append(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(*subject)));
    }
    if (body) {
        fields.append(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(*body)));
    }
    QUrl safe;
    safe.setScheme(QStringLiteral("mailto"));
    safe.setPath(addresses);
    if (!fields.isEmpty()) {
        safe.setQuery(fields.join(QLatin1Char('&')));
    }
    return safe;
}

} // namespace

QList<InlineRun> parse(const QString& text) {
    return Parser(text).run();
}

QList<InlineRun> parse(const QString& text, bool& settled) {
    Parser parser(text);
    QList<InlineRun> runs = parser.run();
    settled = !parser.openEnded();
    return runs;
}

QString plainText(const QList<InlineRun>& runs) {
    QString text;
    for (const InlineRun& run : runs) {
        text += run.text;
    }
    return text;
}

std::optional<QUrl> safeLink(const QUrl& url) {
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        return mailLink(url);
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    // A user name before the host ("https://tolm.app@evil.example") makes a link read as another site.
    if (url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'))) {
        return std::nullopt;
    }
    return url;
}

bool isOpenableLink(const QUrl& url) {
    const std::optional<QUrl> safe = safeLink(url);
    return safe.has_value() && *safe == url;
}

} // namespace tolm::InlineMarkdown
