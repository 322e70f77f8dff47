/*
 * Paints a session as a row with the provider's picture, a title of up to two lines, the state
 * below it and a chevron at the right. The height is worked out before painting, from the same
 * title width and line breaking that paint uses, so the two must change together or text will be
 * cut off or leave a gap. Colours and fonts are fetched on each paint, and the session's values
 * come from the model's roles.
 */
#include "TolmMac/UI/Projects/ProjectSessionRowDelegate.h"

#include "TolmCore/MacSessionState.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/LineLimitedText.h"
#include "TolmMac/UI/Components/ProviderPicture.h"
#include "TolmMac/UI/Components/SessionListModel.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolm {

namespace {

// sizeHint, titleWidth and paint share these measures. The two tops push the picture and the
// chevron down a little from the top of the content, beside the first title line.
constexpr double horizontalPadding = 8;
constexpr double verticalPadding = 10;
constexpr double glyphSize = 18;
constexpr double glyphTop = 2;
constexpr double spacing = 10;
constexpr double chevronSize = 10;
constexpr double chevronTop = 4;
constexpr double lineGap = 5;
constexpr int maximumTitleLines = 2;

QFont titleFont() {
    return Fonts::text(13, QFont::Medium);
}

QFont stateFont() {
    return Fonts::text(11.5);
}

// Must add up the same parts that paint stacks: the title lines, the gap, then one state line.
double textHeight(qsizetype titleLines) {
    return double(titleLines) * QFontMetricsF(titleFont()).height() + lineGap +
           QFontMetricsF(stateFont()).height();
}

} // namespace

ProjectSessionRowDelegate::ProjectSessionRowDelegate(QListView* list)
    : QStyledItemDelegate(list)
    , m_list(list) {
    // Row heights follow the width, so a narrower or wider list is laid out again.
    list->setResizeMode(QListView::Adjust);
}

double ProjectSessionRowDelegate::titleWidth(double rowWidth) {
    // Takes off both paddings, the picture, the chevron and a gap beside each of them: a row of
    // 300 leaves 300 - 16 - 18 - 20 - 10 = 236. The floor of 1 keeps the width positive in a very
    // narrow list.
    return std::max(1.0, rowWidth - 2 * horizontalPadding - glyphSize - spacing - spacing - chevronSize);
}

QStringList ProjectSessionRowDelegate::titleLines(const QString& title, double width) {
    QString text = title;
    // A line break in the title becomes a space, so that only the width decides where lines end.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList lines = LineLimitedText::lines(text, titleFont(), width, maximumTitleLines);
    // An empty title still counts as one line, which keeps the state at the same height as in
    // other rows.
    if (lines.isEmpty()) {
        lines.append(QString());
    }
    return lines;
}

QSize ProjectSessionRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The width is taken from the viewport and not from the option, less the list's spacing on
    // both sides.
    const int rowWidth = m_list->viewport()->width() - 2 * m_list->spacing();
    const qsizetype lines = titleLines(index.data(Qt::DisplayRole).toString(), titleWidth(rowWidth)).size();
    // The picture ends at 2 + 18 = 20, so the content is at least that high even if the text is
    // lower.
    const double content = std::max(glyphTop + glyphSize, textHeight(lines));
    // Rounded up so that a part of a pixel is not lost: a content of 38.4 gives 58.4 with the
    // padding, and so 59.
    return QSize(rowWidth, int(std::ceil(content + 2 * verticalPadding)));
}

void ProjectSessionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // The painter is shared with the other rows, so its font, pen and hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row(option.rect);
    if (option.state & QStyle::State_MouseOver) {
        QPainterPath shape;
        shape.addRoundedRect(row, 8, 8);
        painter->fillPath(shape, Theme::hover());
    }
    const QRectF content =
        row.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // The model hands the provider over as an int, which is cast back to the enum; the state below
    // works the same way.
    const auto provider = AssistantProvider(index.data(SessionListModel::providerRole).toInt());
    ProviderPicture::paint(*painter, provider,
                           QRectF(content.left(), content.top() + glyphTop, glyphSize, glyphSize));
    SymbolIcons::paint(
        *painter, QStringLiteral("chevron.right"),
        QRectF(content.right() - chevronSize, content.top() + chevronTop, chevronSize, chevronSize),
        Theme::tertiary());

    const double left = content.left() + glyphSize + spacing;
    const double width = titleWidth(row.width());
    const double titleHeight = QFontMetricsF(titleFont()).height();
    double top = content.top();
    painter->setFont(titleFont());
    painter->setPen(Theme::ink());
    for (const QString& line : titleLines(index.data(Qt::DisplayRole).toString(), width)) {
        painter->drawText(QRectF(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        // After the loop top is just under the last title line, so the state moves up when the
        // title has only one.
        top += titleHeight;
    }
    painter->setFont(stateFont());
    painter->setPen(Theme::secondary());
    const auto state = MacSessionState(index.data(SessionListModel::stateRole).toInt());
    painter->drawText(QRectF(left, top + lineGap, width, QFontMetricsF(stateFont()).height()),
                      Qt::AlignLeft | Qt::AlignVCenter, MacSessionStates::label(state));
    // The ring needs an active window as well as focus, so the current row shows none while
    // another window is in front.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
        FocusRing::paint(*painter, row, 8);
    }
    painter->restore();
}

} // namespace tolm
