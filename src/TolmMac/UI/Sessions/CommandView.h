#pragma once

#include <QWidget>

class QTextEdit;

namespace tolm {

// A command as it will run: monospaced, wrapped anywhere so that nothing is cut off, selectable, with
// characters that could hide or reorder what is shown made visible, on a sunken rounded panel.
class CommandView final : public QWidget {
    Q_OBJECT

public:
    explicit CommandView(const QString& command, QWidget* parent = nullptr);

    QString command() const { return m_command; }
    // The text as shown.
    QString shownText() const;
    QTextEdit* textView() const { return m_text; }

    static constexpr int padding = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_command;
    QTextEdit* m_text;
};

} // namespace tolm
