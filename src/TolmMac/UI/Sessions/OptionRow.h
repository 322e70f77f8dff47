#pragma once

#include <QAbstractButton>

namespace tolm {

class SymbolView;
class ThemedLabel;

// One offered answer of a question: a round mark, the answer and its description. Marked while the
// question's text equals the answer exactly; the card decides, a click only reports.
class OptionRow final : public QAbstractButton {
    Q_OBJECT

public:
    OptionRow(const QString& label, const QString& description, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QString m_label;
    bool m_marked = false;
    SymbolView* m_mark;
    ThemedLabel* m_text;
    ThemedLabel* m_description = nullptr;
};

} // namespace tolm
