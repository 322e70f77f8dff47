#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

namespace tolm {

class ThemedLabel;

// A label and its value on one row; a long value wraps at the trailing edge and can be selected and copied.
class InfoRow final : public QWidget {
    Q_OBJECT

public:
    InfoRow(const QString& label, const QString& value, Theme::Name valueColor = Theme::Name::ink,
            QWidget* parent = nullptr);

    ThemedLabel* labelLabel() const { return m_label; }
    ThemedLabel* valueLabel() const { return m_value; }

private:
    ThemedLabel* m_label;
    ThemedLabel* m_value;
};

} // namespace tolm
