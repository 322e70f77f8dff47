#include "TolmMac/UI/Components/InlineMarkdown.h"

#include <QRegularExpression>

#include <variant>
#include <vector>

namespace tolm::InlineMarkdown {

namespace {

struct Delimiter {
    QChar marker;
    int count = 0;
    int original = 0;
    bool canOpen = false;
    bool canClose = false;
};

using Token = std::variant<QList<InlineRun>, Delimiter>;

InlineRun textRun(const QString& text) {
    InlineRun run;
    run.text = text;
    return run;
}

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

class Parser {
public:
    explicit Parser(const QString& text)
        : m_text(text) {}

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
                i = link(i);
            } else if (c == QLatin1Char('<')) {
                i = autolink(i);
            } else {
                m_pending.append(c);
                ++i;
            }
        }
        flushText();
        processEmphasis();
        QList<InlineRun> runs;
        for (const Token& token : m_tokens) {
            if (const auto* atom = std::get_if<QList<InlineRun>>(&token)) {
                runs.append(*atom);
            } else {
                const auto& delimiter = std::get<Delimiter>(token);
                if (delimiter.count > 0) {
                    runs.append(textRun(QString(delimiter.count, delimiter.marker)));
                }
            }
        }
        return merged(runs);
    }

private:
    void flushText() {
        if (!m_pending.isEmpty()) {
            m_tokens.emplace_back(QList<InlineRun>{textRun(m_pending)});
            m_pending.clear();
        }
    }

    qsizetype codeSpan(qsizetype start) {
        qsizetype end = start;
        while (end < m_text.size() && m_text.at(end) == QLatin1Char('`')) {
            ++end;
        }
        const qsizetype length = end - start;
        qsizetype search = end;
        while (search < m_text.size()) {
            const qsizetype open = m_text.indexOf(QLatin1Char('`'), search);
            if (open < 0) {
                break;
            }
            qsizetype close = open;
            while (close < m_text.size() && m_text.at(close) == QLatin1Char('`')) {
                ++close;
            }
            if (close - open == length) {
                QString content = m_text.mid(end, open - end);
                if (content.size() >= 2 && content.startsWith(QLatin1Char(' ')) &&
                    content.endsWith(QLatin1Char(' ')) && !content.trimmed().isEmpty()) {
                    content = content.mid(1, content.size() - 2);
                }
                flushText();
                InlineRun run = textRun(content);
                run.code = true;
                m_tokens.emplace_back(QList<InlineRun>{run});
                return close;
            }
            search = close;
        }
        // No closing run of the same length: the backquotes are text.
        m_pending.append(m_text.mid(start, length));
        return end;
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
        Delimiter delimiter{marker, int(end - start), int(end - start), leftFlanking, rightFlanking};
        if (marker == QLatin1Char('_')) {
            delimiter.canOpen = leftFlanking && (!rightFlanking || beforePunct);
            delimiter.canClose = rightFlanking && (!leftFlanking || afterPunct);
        }
        flushText();
        m_tokens.emplace_back(delimiter);
        return end;
    }

    // The index of the bracket that closes the one at start, skipping escapes and code spans.
    qsizetype closingBracket(qsizetype start) const {
        int depth = 0;
        for (qsizetype i = start; i < m_text.size(); ++i) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\\')) {
                ++i;
            } else if (c == QLatin1Char('`')) {
                qsizetype run = i;
                while (run < m_text.size() && m_text.at(run) == QLatin1Char('`')) {
                    ++run;
                }
                const QString fence = m_text.mid(i, run - i);
                const qsizetype close = m_text.indexOf(fence, run);
                i = close < 0 ? run - 1 : close + fence.size() - 1;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']')) {
                if (--depth == 0) {
                    return i;
                }
            }
        }
        return -1;
    }

    qsizetype link(qsizetype start) {
        const qsizetype close = closingBracket(start);
        if (close < 0 || close + 1 >= m_text.size() || m_text.at(close + 1) != QLatin1Char('(')) {
            m_pending.append(QLatin1Char('['));
            return start + 1;
        }
        qsizetype i = close + 2;
        auto skipSpaces = [&] {
            while (i < m_text.size() &&
                   (m_text.at(i) == QLatin1Char(' ') || m_text.at(i) == QLatin1Char('\t') ||
                    m_text.at(i) == QLatin1Char('\n'))) {
                ++i;
            }
        };
        skipSpaces();
        QString destination;
        if (i < m_text.size() && m_text.at(i) == QLatin1Char('<')) {
            const qsizetype end = m_text.indexOf(QLatin1Char('>'), i + 1);
            if (end < 0 || m_text.mid(i + 1, end - i - 1).contains(QLatin1Char('\n'))) {
                m_pending.append(QLatin1Char('['));
                return start + 1;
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
                    ++parentheses;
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
        skipSpaces();
        if (i < m_text.size() && (m_text.at(i) == QLatin1Char('"') || m_text.at(i) == QLatin1Char('\'') ||
                                  m_text.at(i) == QLatin1Char('('))) {
            const QChar opening = m_text.at(i);
            const QChar closing = opening == QLatin1Char('(') ? QLatin1Char(')') : opening;
            const qsizetype end = m_text.indexOf(closing, i + 1);
            if (end < 0) {
                m_pending.append(QLatin1Char('['));
                return start + 1;
            }
            i = end + 1;
            skipSpaces();
        }
        if (i >= m_text.size() || m_text.at(i) != QLatin1Char(')')) {
            m_pending.append(QLatin1Char('['));
            return start + 1;
        }
        QList<InlineRun> inner = Parser(m_text.mid(start + 1, close - start - 1)).run();
        const QUrl url(destination, QUrl::StrictMode);
        if (isOpenableLink(url)) {
            for (InlineRun& run : inner) {
                run.link = url;
            }
        }
        flushText();
        m_tokens.emplace_back(inner);
        return i + 1;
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
        InlineRun run = textRun(match.captured(1));
        if (isOpenableLink(url)) {
            run.link = url;
        }
        m_tokens.emplace_back(QList<InlineRun>{run});
        return match.capturedEnd(0);
    }

    void style(std::size_t from, std::size_t to, bool strong) {
        for (std::size_t index = from; index < to; ++index) {
            if (auto* delimiter = std::get_if<Delimiter>(&m_tokens[index])) {
                // Delimiters inside a matched pair can no longer match: they are text.
                QList<InlineRun> literal;
                if (delimiter->count > 0) {
                    literal.append(textRun(QString(delimiter->count, delimiter->marker)));
                }
                m_tokens[index] = literal;
            }
            for (InlineRun& run : std::get<QList<InlineRun>>(m_tokens[index])) {
                (strong ? run.strong : run.emphasis) = true;
            }
        }
    }

    void processEmphasis() {
        std::size_t closer = 0;
        while (closer < m_tokens.size()) {
            auto* close = std::get_if<Delimiter>(&m_tokens[closer]);
            if (close == nullptr || !close->canClose || close->count == 0) {
                ++closer;
                continue;
            }
            std::optional<std::size_t> found;
            for (std::size_t opener = closer; opener-- > 0;) {
                const auto* open = std::get_if<Delimiter>(&m_tokens[opener]);
                if (open == nullptr || open->marker != close->marker || !open->canOpen || open->count == 0) {
                    continue;
                }
                const bool oddMatch = (open->canClose || close->canOpen) &&
                                      (open->original + close->original) % 3 == 0 &&
                                      !(open->original % 3 == 0 && close->original % 3 == 0);
                if (oddMatch) {
                    continue;
                }
                found = opener;
                break;
            }
            if (!found.has_value()) {
                ++closer;
                continue;
            }
            auto& open = std::get<Delimiter>(m_tokens[*found]);
            const int use = open.count >= 2 && close->count >= 2 ? 2 : 1;
            open.count -= use;
            close->count -= use;
            style(*found + 1, closer, use == 2);
        }
    }

    static QList<InlineRun> merged(const QList<InlineRun>& runs) {
        QList<InlineRun> result;
        for (const InlineRun& run : runs) {
            if (run.text.isEmpty()) {
                continue;
            }
            if (!result.isEmpty()) {
                InlineRun& last = result.last();
                if (last.emphasis == run.emphasis && last.strong == run.strong && last.code == run.code &&
                    last.link == run.link) {
                    last.text += run.text;
                    continue;
                }
            }
            result.append(run);
        }
        return result;
    }

    const QString& m_text;
    QString m_pending;
    std::vector<Token> m_tokens;
};

} // namespace

QList<InlineRun> parse(const QString& text) {
    return Parser(text).run();
}

QString plainText(const QList<InlineRun>& runs) {
    QString text;
    for (const InlineRun& run : runs) {
        text += run.text;
    }
    return text;
}

bool isOpenableLink(const QUrl& url) {
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        return !url.path().isEmpty();
    }
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace tolm::InlineMarkdown
