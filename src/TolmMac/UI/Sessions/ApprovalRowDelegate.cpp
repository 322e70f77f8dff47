/*
 * Measures and paints one row of the inbox from a shared set of sizes, so a change to the padding,
 * glyph or font affects both sizeHint() and paint(). Each row's rectangle ends in a strip of gap
 * height that sizeHint() adds and paint() leaves bare, which keeps neighbouring tints apart.
 */
#include "TolmMac/UI/Sessions/ApprovalRowDelegate.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/ProviderPicture.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Sessions/ApprovalsInboxModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {

constexpr int padding = 8;
constexpr int glyphSize = 18;
constexpr int spacing = 8;
constexpr int chevronSize = 11;
constexpr double textSize = 12.5;

} // namespace

QSize ApprovalRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics metrics(Fonts::text(textSize));
    // The taller of glyph and text sets the height: with text 16 high the glyph's 18 wins, giving
    // 18 + 2 * 8 + 6 = 40.
    return QSize(option.rect.width(), std::max(glyphSize, metrics.height()) + 2 * padding + gap);
}

void ApprovalRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -gap);
    QColor fill = Theme::warning();
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Multiplying keeps any transparency the theme colour already has; an opaque one ends at 0.08,
    // or 0.14 under the pointer.
    fill.setAlphaF(fill.alphaF() * (hovered ? 0.14f : 0.08f));
    QPainterPath shape;
    shape.addRoundedRect(row, 8, 8);
    painter->fillPath(shape, fill);
    const QRectF content = row.adjusted(padding, padding, -padding, -padding);
    const auto provider = AssistantProvider(index.data(ApprovalsInboxModel::providerRole).toInt());
    ProviderPicture::paint(
        *painter, provider,
        QRectF(content.left(), content.center().y() - glyphSize / 2.0, glyphSize, glyphSize));
    const QRectF chevron(content.right() - chevronSize, content.center().y() - chevronSize / 2.0, chevronSize,
                         chevronSize);
    SymbolIcons::paint(*painter, QStringLiteral("chevron.right"), chevron, Theme::tertiary());
    const QFont font = Fonts::text(textSize);
    // The title gets what logo and chevron leave. In a row 300 wide starting at 0, the content
    // runs from 8 to 292, the chevron starts at 281 and the text runs from 34 to 273.
    const QRectF text(content.left() + glyphSize + spacing, content.top(),
                      chevron.left() - spacing - (content.left() + glyphSize + spacing), content.height());
    QString title = index.data(Qt::DisplayRole).toString();
    // A line break in the title would spill out of the single line the row has room for.
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter->setFont(font);
    painter->setPen(Theme::ink());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(title, Qt::ElideRight, int(text.width())));
    // The ring needs an active window as well as focus, so a list in a background window shows
    // none.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
        FocusRing::paint(*painter, row, 8);
    }
    painter->restore();
}

} // namespace tolm
