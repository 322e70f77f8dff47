/*
 * Shows one attachment as a rounded chip with a symbol, a shortened name, its size and, if
 * offered, a remove button. Everything is taken from the attachment in the constructor, so a later
 * change to it does not show. The chip removes nothing itself: a click on the button emits
 * removeRequested() with the attachment's id, and the receiver acts on it.
 */
#include "TolmMac/UI/Chat/ChatAttachmentChip.h"

#include "TolmMac/UI/Chat/ChatAttachmentImages.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/FileSizeText.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolm {

namespace {

// The widest the name may be, in pixels; it sets both where the text is cut and the label's
// maximum width.
constexpr int textWidth = 155;

} // namespace

ChatAttachmentChip::ChatAttachmentChip(const TolmChatAttachment& attachment, ChatAttachmentRemoval removal,
                                       QWidget* parent)
    : QWidget(parent)
    , m_name(new ThemedLabel(QString(), 12.5, Theme::Name::ink, QFont::Medium))
    , m_size(new ThemedLabel(FileSizeText::format(ChatAttachmentImages::byteCount(attachment)), 11,
                             Theme::Name::secondary))
    , m_symbol(attachment.mimeType == u"application/pdf" ? QStringLiteral("doc.richtext")
                                                         : QStringLiteral("doc.text")) {
    setObjectName(QStringLiteral("chatAttachment.chip"));
    // The visible name may be shortened, so the tool tip and the accessible name carry it in full.
    setPlainToolTip(this, attachment.name);
    setAccessibleName(attachment.name);
    setAccessibleDescription(m_size->text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(9);

    auto* icon = new QWidget;
    icon->setFixedSize(36, 44);
    auto* iconLayout = new QVBoxLayout(icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new SymbolView(m_symbol, 23, Theme::Name::secondary);
    picture->setObjectName(QStringLiteral("chatAttachment.chipIcon"));
    iconLayout->addWidget(picture, 0, Qt::AlignCenter);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    m_name->setObjectName(QStringLiteral("chatAttachment.chipName"));
    // The name is set here and not in the initializer because the cut is measured with the label's
    // own font. Cutting in the middle keeps the start of the name and its extension readable.
    m_name->setText(m_name->fontMetrics().elidedText(attachment.name, Qt::ElideMiddle, textWidth));
    m_name->setMaximumWidth(textWidth);
    m_size->setObjectName(QStringLiteral("chatAttachment.chipSize"));
    lines->addWidget(m_name);
    lines->addWidget(m_size);
    row->addLayout(lines);

    if (removal == ChatAttachmentRemoval::offered) {
        m_remove = new ChatIconButton(QStringLiteral("xmark"), 10, Theme::Name::secondary, QSize(24, 28),
                                      QStringLiteral("Remove ") + attachment.name);
        m_remove->setObjectName(QStringLiteral("chatAttachment.chipRemove"));
        m_remove->setToolTip(tr("Remove attachment"));
        // The id is copied into the lambda because the attachment is only a reference, which may
        // no longer be valid when the click comes.
        connect(m_remove, &QAbstractButton::clicked, this,
                [this, id = attachment.id] { Q_EMIT removeRequested(id); });
        row->addWidget(m_remove, 0, Qt::AlignVCenter);
    }
    // Both colours of the chip's background are read in paintEvent(), so a theme change needs only
    // a repaint.
    Theme::bind(this, [this] { update(); });
}

QString ChatAttachmentChip::symbol() const {
    return m_symbol;
}

void ChatAttachmentChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(fill, Theme::hover());
    QPainterPath border;
    // A 1 pixel pen straddles its path, so the path is moved in by 0.5 to keep the whole line
    // inside the widget. The radius shrinks with it, 12 - 0.5 = 11.5, so the border follows the
    // fill's corners.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    painter.strokePath(border, QPen(Theme::line(), 1));
}

} // namespace tolm
