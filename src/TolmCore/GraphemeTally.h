#pragma once

#include <QString>
#include <QStringView>

namespace tolm {

// How many user-perceived characters a text holds and where its last one starts. A text that grows by
// pieces is kept to a character limit by measuring each piece and the last character only, so an append
// to a long text costs what an append to a short one does.
struct GraphemeTally {
    qsizetype count = 0;
    qsizetype lastStart = 0;

    static GraphemeTally of(QStringView text);
    // Appends to `text`, which this tally describes, as much of `piece` as fits within `limit` characters
    // (a piece may also extend the last character), and moves the tally on.
    void appendCapped(QString& text, QStringView piece, qsizetype limit);

    friend bool operator==(const GraphemeTally&, const GraphemeTally&) = default;
};

} // namespace tolm
