#pragma once

#include "TolmMac/UI/Components/InlineMarkdown.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QFont>
#include <QLabel>

namespace tolm {

// One selectable run of message prose rendered from inline Markdown, wrapped to the width it is given.
// Links open in the browser only for http, https and mailto.
class ChatProseText final : public QLabel {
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
    QString plainText() const { return InlineMarkdown::plainText(m_runs); }

private:
    void render();

    QList<InlineRun> m_runs;
    Style m_style;
};

} // namespace tolm
