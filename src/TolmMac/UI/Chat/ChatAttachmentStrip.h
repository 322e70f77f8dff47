#pragma once

#include "TolmCore/TolmChatAttachment.h"
#include "TolmMac/UI/Chat/ChatAttachmentRemoval.h"

#include <QList>
#include <QScrollArea>

class QHBoxLayout;

namespace tolm {

// The attachments of a message, or of the message being written, in one row that scrolls sideways: images
// as thumbnails and other files as chips, each with a remove button when the caller offers removal.
class ChatAttachmentStrip final : public QScrollArea {
    Q_OBJECT

public:
    explicit ChatAttachmentStrip(const QList<TolmChatAttachment>& attachments,
                                 ChatAttachmentRemoval removal = ChatAttachmentRemoval::hidden,
                                 QWidget* parent = nullptr);

    // Shows another list; items whose attachment is unchanged keep their widget and thumbnail.
    void setAttachments(const QList<TolmChatAttachment>& attachments);
    const QList<TolmChatAttachment>& attachments() const { return m_attachments; }
    // The item widgets in list order.
    QList<QWidget*> items() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // An item's remove button was pressed.
    void removeRequested(const QString& id);

private:
    QWidget* makeItem(const TolmChatAttachment& attachment);

    QList<TolmChatAttachment> m_attachments;
    ChatAttachmentRemoval m_removal;
    QHBoxLayout* m_row;
    QList<QWidget*> m_items;
};

} // namespace tolm
