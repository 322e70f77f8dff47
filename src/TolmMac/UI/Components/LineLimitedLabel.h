#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

namespace tolm {

// Plain text wrapped at word boundaries to at most a number of lines, the last one ending in an ellipsis
// when the text runs on.
class LineLimitedLabel final : public QWidget {
    Q_OBJECT

public:
    LineLimitedLabel(const QString& text, double pixelSize, Theme::Name color, int maximumLines,
                     QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The lines as drawn at a width.
    QStringList lines(double width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Theme::Name m_color;
    int m_maximumLines;
};

} // namespace tolm
