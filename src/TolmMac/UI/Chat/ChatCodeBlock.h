#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

namespace tolm {

// A fenced code block of a chat message: its language above the code, the code monospaced and selectable
// on a sunken panel; long lines scroll sideways instead of wrapping.
class ChatCodeBlock final : public QWidget {
    Q_OBJECT

public:
    ChatCodeBlock(const std::optional<QString>& language, const QString& code, QWidget* parent = nullptr);

    QLabel* codeLabel() const { return m_code; }
    QScrollArea* scroller() const { return m_scroller; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColors();

    QLabel* m_code;
    QScrollArea* m_scroller;
};

} // namespace tolm
