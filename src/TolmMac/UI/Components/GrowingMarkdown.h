#pragma once

#include "TolmMac/UI/Components/InlineMarkdown.h"

#include <QList>
#include <QString>

namespace tolm {

// The inline Markdown of prose that grows as a reply streams in. What lies before the last line break after
// which nothing appended can change it is read once; a longer prose reads only its part after that point, so
// a streamed piece costs in proportion to the piece and the line it ends, not to the whole prose.
class GrowingMarkdown final {
public:
    // Reads `prose` and returns how many characters of text written from the runs stay as they were: those of
    // the settled runs kept from the last read, 0 when `prose` does not extend what was read.
    qsizetype read(const QString& prose);

    // The runs of the whole prose, as `InlineMarkdown::parse` gives them.
    QList<InlineRun> runs() const;
    // The settled runs, then the runs of the rest; their texts together are the text of `runs()`.
    const QList<InlineRun>& settledRuns() const { return m_settledRuns; }
    const QList<InlineRun>& restRuns() const { return m_restRuns; }

private:
    QString m_prose;
    // How much of the prose is settled, and the length of its runs' text.
    qsizetype m_settled = 0;
    qsizetype m_settledLength = 0;
    QList<InlineRun> m_settledRuns;
    QList<InlineRun> m_restRuns;
    // The last line break tried as a settled point that was not one, so it is not tried again.
    qsizetype m_triedBreak = -1;
};

} // namespace tolm
