#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

namespace tolm {

class ThemedLabel;

// A label and its value on one row; a long value wraps at the trailing edge and can be selected and copied.
// The row is as tall as its text at the width it is given: one line for a short value, every wrapped line
// of a long one.
class InfoRow final : public QWidget {
    Q_OBJECT

public:
    InfoRow(const QString& label, const QString& value, Theme::Name valueColor = Theme::Name::ink,
            QWidget* parent = nullptr);

    ThemedLabel* labelLabel() const { return m_label; }
    ThemedLabel* valueLabel() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int valueWidth(int width) const;

    ThemedLabel* m_label;
    ThemedLabel* m_value;
    int m_laidOutWidth = 0;
};

} // namespace tolm
