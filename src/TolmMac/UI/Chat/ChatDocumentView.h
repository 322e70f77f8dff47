#pragma once

#include <QTextBrowser>

namespace tolm {

// Read-only, selectable text of a chat message, laid out once as a document and as tall as its text at the
// width it is given. A word wider than the width breaks anywhere. It never scrolls itself: the wheel goes
// to the transcript around it.
class ChatDocumentView : public QTextBrowser {
    Q_OBJECT

public:
    explicit ChatDocumentView(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    // Lays the document out at that width; asking again at the same width reads the kept layout.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // After the document was edited: asks the layout around it for the height its text now needs.
    void contentChanged();

protected:
    // Shows `text` at the width it was laid out at, if any, without laying it out again at another.
    void showDocument(QTextDocument* text);

    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
};

} // namespace tolm
