/*
 * Lays out one widget per attachment in a row inside a scroll area and keeps the area exactly as
 * tall as that row. Each new list is compared with the shown one, so that unchanged attachments
 * keep their widgets, new ones get an image or chip, and the rest are deleted. The attachment and
 * widget lists run in parallel, index for index, and must be replaced together. Removal requests
 * from the items are only passed on; the row changes when the caller sets another list.
 */
#include "TolmMac/UI/Chat/ChatAttachmentStrip.h"

#include "TolmMac/UI/Chat/ChatAttachmentChip.h"
#include "TolmMac/UI/Chat/ChatAttachmentImages.h"
#include "TolmMac/UI/Chat/ChatImageAttachment.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>

namespace tolm {

namespace {

constexpr int verticalPadding = 2;

// Keeps the strip as tall as its items whenever one of them changes size (a thumbnail arrives).
class SizeWatch final : public QObject {
public:
    explicit SizeWatch(ChatAttachmentStrip* strip)
        : QObject(strip)
        , m_strip(strip) {}

protected:
    // Only observes: the event still goes on to the content. Resizing the content from here ends
    // by itself, since an unchanged size sends no further resize event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
            m_strip->widget()->adjustSize();
            m_strip->setFixedHeight(m_strip->sizeHint().height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ChatAttachmentStrip* m_strip;
};

} // namespace

ChatAttachmentStrip::ChatAttachmentStrip(const QList<TolmChatAttachment>& attachments,
                                         ChatAttachmentRemoval removal, QWidget* parent)
    : QScrollArea(parent)
    , m_removal(removal) {
    setObjectName(QStringLiteral("chatAttachment.strip"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps its natural width instead of being squeezed to the viewport, which leaves
    // something to scroll although both bars are hidden.
    setWidgetResizable(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    m_row->setSpacing(8);
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    // Takes ownership of the content and switches its background fill on, so the fill can be
    // turned off only after this call.
    setWidget(content);
    // The scroll area fills what it is given; the strip shows the surface it sits on.
    content->setAutoFillBackground(false);
    content->installEventFilter(new SizeWatch(this));
    setAttachments(attachments);
}

QWidget* ChatAttachmentStrip::makeItem(const TolmChatAttachment& attachment) {
    if (ChatAttachmentImages::isImage(attachment)) {
        auto* image = new ChatImageAttachment(attachment, m_removal);
        connect(image, &ChatImageAttachment::removeRequested, this, &ChatAttachmentStrip::removeRequested);
        return image;
    }
    auto* chip = new ChatAttachmentChip(attachment, m_removal);
    connect(chip, &ChatAttachmentChip::removeRequested, this, &ChatAttachmentStrip::removeRequested);
    return chip;
}

void ChatAttachmentStrip::setAttachments(const QList<TolmChatAttachment>& attachments) {
    QList<QWidget*> items;
    for (const TolmChatAttachment& attachment : attachments) {
        const qsizetype old = m_attachments.indexOf(attachment);
        if (old >= 0 && m_items.at(old) != nullptr) {
            // Taking the widget leaves null behind, so it cannot be used twice. Going from [A] to
            // [A, A], the first A keeps the old widget and the second finds null and gets a new
            // one.
            items.append(std::exchange(m_items[old], nullptr));
        } else {
            items.append(makeItem(attachment));
        }
    }
    while (QLayoutItem* entry = m_row->takeAt(0)) {
        // Deletes only the layout's entry; the widget stays a child of the content and can be
        // added again.
        delete entry;
    }
    // What is left here belongs to attachments no longer listed. Reused widgets are null by now,
    // and deleting null does nothing.
    for (QWidget* gone : std::as_const(m_items)) {
        delete gone;
    }
    for (QWidget* item : std::as_const(items)) {
        m_row->addWidget(item, 0, Qt::AlignTop);
    }
    m_attachments = attachments;
    m_items = items;
    widget()->adjustSize();
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

QList<QWidget*> ChatAttachmentStrip::items() const {
    return m_items;
}

QSize ChatAttachmentStrip::sizeHint() const {
    const QSize content = widget()->sizeHint();
    return QSize(content.width(), content.height());
}

QSize ChatAttachmentStrip::minimumSizeHint() const {
    // No minimum width, so a long row never forces the page wider.
    return QSize(0, widget()->sizeHint().height());
}

} // namespace tolm
