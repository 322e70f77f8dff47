#pragma once

#include "TolmMac/UI/Components/InlineMarkdown.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QFont>
#include <QTextBrowser>

namespace tolm {

// One selectable run of message prose rendered from inline Markdown, as tall as its text at the width it is
// given. Links open in the browser only for http, https and mailto.
class ChatProseText final : public QTextBrowser {
    Q_OBJECT

public:
    struct Style {
        double pixelSize = 15;
        double lineSpacing = 5;
        QFont::Weight weight = QFont::Normal;
        Theme::Name color = Theme::Name::ink;
    };

    ChatProseText(const QString& markdown, Style style, QWidget* parent = nullptr);

    // The text as shown, without styling.
    QString plainText() const { return document()->toPlainText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    QList<InlineRun> m_runs;
    Style m_style;
};

} // namespace tolm
