#pragma once

#include "TolmMac/UI/Chat/ChatCodeLines.h"

#include <QString>
#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QLabel;

namespace tolm {

// A fenced code block of a chat message: its language above the code, the code monospaced and selectable
// on a sunken panel; long lines scroll sideways instead of wrapping, as far as the last character. Code
// that grows is appended to the lines already laid out. The selectable view of the code is made the first
// time the block is painted, so a reply of thousands of code blocks holds views only for those seen.
class ChatCodeBlock final : public QWidget {
    Q_OBJECT

public:
    ChatCodeBlock(const std::optional<QString>& language, const QString& code, QWidget* parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString& code);

    // The view of the code, made now if it was not yet.
    QPlainTextEdit* codeView();
    bool hasCodeView() const { return m_view != nullptr; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void codeViewMade();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColors();
    int codeTop() const { return ChatCodeLines::codeTop(m_caption != nullptr); }
    void place();

    QString m_code;
    QLabel* m_caption = nullptr;
    QPlainTextEdit* m_view = nullptr;
    ChatCodeLines m_lines;
};

} // namespace tolm
