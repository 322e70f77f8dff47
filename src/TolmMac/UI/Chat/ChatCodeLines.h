#pragma once

#include <QString>

namespace tolm {

// The measure of a code block's lines, kept as the code grows: how many there are, how wide the widest is
// in the code font, and where the last one starts.
struct ChatCodeLines {
    int count = 1;
    int widest = 0;
    qsizetype lastLine = 0;

    static ChatCodeLines of(const QString& code);
    // `code` is the code measured before with `added` appended to it.
    void grow(const QString& code, const QString& added);

    // The height of a code block of these lines at `width`, panel and padding included.
    int blockHeight(int width, bool hasCaption) const;
    // Where the code starts below the block's top edge.
    static int codeTop(bool hasCaption);
    // The height of the lines themselves at `width`, with room for the sideways scroll bar when they need it.
    int codeHeight(int width) const;

private:
    void measureFrom(const QString& code, qsizetype from);
};

} // namespace tolm
