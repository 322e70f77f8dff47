#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QFont>
#include <QWidget>

namespace tolm {

// One line of plain text, cut with an ellipsis where it does not fit (at the end or in the middle); assistive
// technology reads the whole text.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, double pixelSize, Theme::Name color,
                QFont::Weight weight = QFont::Normal, Qt::TextElideMode mode = Qt::ElideRight,
                QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Theme::Name m_color;
    Qt::TextElideMode m_mode;
};

} // namespace tolm
