/*
 * Styles a scroll area's vertical scroll bar through a style sheet that is built at once and again
 * whenever the look changes.
 */
#include "TolmMac/UI/Components/ThinScrollBars.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace tolm::ThinScrollBars {

void apply(QAbstractScrollArea* area) {
    Theme::bind(area, [area] {
        // The colours are written into the sheet as text, so a new look needs a new sheet. HexArgb
        // keeps their alpha, which the default name format leaves out.
        const QString style =
            QStringLiteral(
                "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
                "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 28px; }"
                "QScrollBar::handle:vertical:hover { background: %2; }"
                "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                .arg(Theme::strongLine().name(QColor::HexArgb), Theme::tertiary().name(QColor::HexArgb));
        area->verticalScrollBar()->setStyleSheet(style);
    });
}

} // namespace tolm::ThinScrollBars
