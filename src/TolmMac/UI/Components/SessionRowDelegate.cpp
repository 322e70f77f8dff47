/*
 * Measures and paints the list's two row kinds from the roles of SessionListModel, branching on
 * kindRole in both sizeHint() and paint(). The heights from sizeHint() include the empty space
 * between rows, which the paint methods leave unpainted, so the two sides must use the same fonts
 * and gaps. In a session row the pill is painted before the texts, because its left edge decides
 * how much width they get.
 */
#include "TolmMac/UI/Components/SessionRowDelegate.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/ProviderPicture.h"
#include "TolmMac/UI/Components/SessionListModel.h"
#include "TolmMac/UI/Components/StatePill.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolm {

namespace {

// Between folder blocks, and between the rows of one block.
constexpr int blockGap = 14;
constexpr int rowGap = 2;
constexpr int glyphSize = 26;
constexpr double horizontalPadding = 10;
constexpr double verticalPadding = 8;

QFont titleFont() {
    return Fonts::text(13.5, QFont::Medium);
}

QFont folderFont() {
    return Fonts::text(11.5);
}

QFont headerFont() {
    return Fonts::text(11.5, QFont::DemiBold);
}

QFont pillFont() {
    return Fonts::text(11, QFont::Medium);
}

bool isFolder(const QModelIndex& index) {
    return index.data(SessionListModel::kindRole).toInt() == int(SessionListRow::Kind::folder);
}

// The state pill, drawn as the pill component draws itself; right edge at `right`. Returns its left edge.
double paintPill(QPainter& painter, MacSessionState state, double right, double centreY) {
    const StatePill::Look look = StatePill::look(state);
    const QFontMetricsF metrics(pillFont());
    // The sums repeat the paddings, dot slot and spacing of StatePill::sizeHint(), so change both
    // together. A text 40 wide gives 16 + 10 + 5 + 40 = 71.
    const double height = 6 + std::max(10.0, metrics.height());
    const double width = 16 + 10 + 5 + metrics.horizontalAdvance(look.text);
    const QRectF capsule(right - width, centreY - height / 2, width, height);
    QPainterPath shape;
    shape.addRoundedRect(capsule, height / 2, height / 2);
    painter.fillPath(shape, Theme::hover());
    // Without a progress value the dot is drawn without its ring, so busy rows do not pulse here.
    StatusDot::paint(painter, QPointF(capsule.left() + 8 + 5, centreY), Theme::color(look.dot), std::nullopt);
    painter.setFont(pillFont());
    painter.setPen(Theme::secondary());
    painter.drawText(QRectF(capsule.left() + 8 + 10 + 5, capsule.top(), width, height),
                     Qt::AlignLeft | Qt::AlignVCenter, look.text);
    return capsule.left();
}

QString oneLine(QString text) {
    // A line break in a title or path would make drawText() start a second line outside the row's
    // single text line.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QSize SessionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (isFolder(index)) {
        const bool first = index.data(SessionListModel::firstFolderRole).toBool();
        const int height = int(std::ceil(QFontMetricsF(headerFont()).height())) + 2 + rowGap;
        // The gap between blocks belongs to the header below it, so the first header goes without.
        return QSize(option.rect.width(), height + (first ? 0 : blockGap));
    }
    // With text heights of 16 and 14 the texts take 32, more than the glyph's 26; the padding
    // makes it 48 and the row gap 50.
    const double texts = QFontMetricsF(titleFont()).height() + 2 + QFontMetricsF(folderFont()).height();
    const int height = int(std::ceil(std::max<double>(glyphSize, texts) + 2 * verticalPadding));
    return QSize(option.rect.width(), height + rowGap);
}

void SessionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The view goes on to paint other rows with this painter, so its state must be put back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (isFolder(index)) {
        paintFolder(*painter, QRectF(option.rect), index);
    } else {
        paintSession(*painter, option, index);
    }
    painter->restore();
}

void SessionRowDelegate::paintFolder(QPainter& painter, const QRectF& rect, const QModelIndex& index) const {
    const QFontMetricsF metrics(headerFont());
    // The line is placed from the bottom edge up, which leaves the extra block gap of later
    // headers above the text.
    const QRectF line(rect.left() + horizontalPadding, rect.bottom() + 1 - rowGap - 2 - metrics.height(),
                      rect.width() - 2 * horizontalPadding, metrics.height());
    const double symbol = 12;
    SymbolIcons::paint(painter, QStringLiteral("folder"),
                       QRectF(line.left(), line.center().y() - symbol / 2, symbol, symbol),
                       Theme::tertiary());
    painter.setFont(headerFont());
    painter.setPen(Theme::tertiary());
    const QRectF text = line.adjusted(symbol + 6, 0, 0, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(oneLine(index.data(SessionListModel::folderRole).toString()),
                                        Qt::ElideRight, text.width()));
}

void SessionRowDelegate::paintSession(QPainter& painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // Leaving out the gap at the bottom keeps the backgrounds of neighbouring rows apart.
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -rowGap);
    const bool selected = index.data(SessionListModel::selectedRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (selected || hovered) {
        QPainterPath shape;
        shape.addRoundedRect(row, 10, 10);
        // Selection wins when the row is also hovered.
        painter.fillPath(shape, selected ? Theme::selection() : Theme::hover());
    }
    const QRectF content =
        row.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const auto provider = AssistantProvider(index.data(SessionListModel::providerRole).toInt());
    ProviderPicture::paint(
        painter, provider,
        QRectF(content.left(), content.center().y() - glyphSize / 2.0, glyphSize, glyphSize));
    const double pillLeft =
        paintPill(painter, MacSessionState(index.data(SessionListModel::stateRole).toInt()), content.right(),
                  content.center().y());
    const double textLeft = content.left() + glyphSize + 12;
    // With content starting at 10, texts start at 10 + 26 + 12 = 48; a pill at 220 leaves 220 - 8
    // - 48 = 164. In a very narrow row the result would be negative, hence the floor of 0.
    const double textWidth = std::max(0.0, pillLeft - 8 - textLeft);
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF folderMetrics(folderFont());
    // Both lines and the 2 between them are centred as one block, so they stay level with the
    // glyph and the pill.
    const double top = content.center().y() - (titleMetrics.height() + 2 + folderMetrics.height()) / 2;
    painter.setFont(titleFont());
    painter.setPen(Theme::ink());
    painter.drawText(
        QRectF(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(oneLine(index.data(Qt::DisplayRole).toString()), Qt::ElideRight, textWidth));
    painter.setFont(folderFont());
    painter.setPen(Theme::tertiary());
    // Eliding in the middle keeps both the start of the path and its last folder readable.
    painter.drawText(QRectF(textLeft, top + titleMetrics.height() + 2, textWidth, folderMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     folderMetrics.elidedText(oneLine(index.data(SessionListModel::folderRole).toString()),
                                              Qt::ElideMiddle, textWidth));
    // The ring needs an active window too, so it goes away while another window is in front.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
        FocusRing::paint(painter, row, 10);
    }
}

} // namespace tolm
