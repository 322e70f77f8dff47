/*
 * Splits growing prose into a settled part, whose runs are kept, and a rest that is parsed again
 * on each read. The boundary moves forward only past a line break where the parser reports nothing
 * left open.
 */
#include "TolmMac/UI/Components/GrowingMarkdown.h"

namespace tolm {

namespace {

bool sameStyle(const InlineRun& left, const InlineRun& right) {
    return left.emphasis == right.emphasis && left.strong == right.strong && left.code == right.code &&
           left.link == right.link;
}

} // namespace

qsizetype GrowingMarkdown::read(const QString& prose) {
    // Only the settled part has to match; the rest may differ freely, as it is parsed anew.
    const bool extends = prose.size() >= m_settled &&
                         QStringView(prose).left(m_settled) == QStringView(m_prose).left(m_settled);
    if (!extends) {
        m_settled = 0;
        m_settledLength = 0;
        m_settledRuns.clear();
        m_triedBreak = -1;
    }
    // Taken before the boundary moves: text settled in this read was not among the kept runs.
    // Reading "ab\ncd" settles three characters but returns 0; reading "ab\ncde" next returns 3.
    const qsizetype kept = m_settledLength;
    m_prose = prose;
    QStringView rest = QStringView(m_prose).mid(m_settled);
    const qsizetype lastBreak = rest.lastIndexOf(u'\n');
    if (lastBreak >= 0 && m_settled + lastBreak != m_triedBreak) {
        bool settled = false;
        const QList<InlineRun> runs = InlineMarkdown::parse(rest.left(lastBreak + 1).toString(), settled);
        if (settled) {
            for (const InlineRun& run : runs) {
                m_settledLength += run.text.size();
            }
            m_settledRuns += runs;
            m_settled += lastBreak + 1;
            rest = rest.mid(lastBreak + 1);
        } else {
            m_triedBreak = m_settled + lastBreak;
        }
    }
    m_restRuns = InlineMarkdown::parse(rest.toString());
    return kept;
}

QList<InlineRun> GrowingMarkdown::runs() const {
    QList<InlineRun> runs;
    runs.reserve(m_settledRuns.size() + m_restRuns.size());
    for (const QList<InlineRun>* part : {&m_settledRuns, &m_restRuns}) {
        for (const InlineRun& run : *part) {
            // Text split at the boundary can have one style on both sides; joining it gives the
            // single run a full parse would.
            if (!runs.isEmpty() && sameStyle(runs.last(), run)) {
                runs.last().text += run.text;
            } else {
                runs.append(run);
            }
        }
    }
    return runs;
}

} // namespace tolm
