#pragma once

#include "TolmCore/TolmChatAttachment.h"

#include <QList>
#include <QScrollArea>

#include <functional>

class QHBoxLayout;

namespace tolm {

// The attachments of a message, or of the message being written, in one row that scrolls sideways: images
// as thumbnails and other files as chips, each with a remove button when the caller allows removal.
class ChatAttachmentStrip final : public QScrollArea {
    Q_OBJECT

public:
    using Remove = std::function<void(const QString& id)>;

    explicit ChatAttachmentStrip(const QList<TolmChatAttachment>& attachments, Remove remove = nullptr,
                                 QWidget* parent = nullptr);

    // Shows another list; items whose attachment is unchanged keep their widget and thumbnail.
    void setAttachments(const QList<TolmChatAttachment>& attachments);
    const QList<TolmChatAttachment>& attachments() const { return m_attachments; }
    // The item widgets in list order.
    QList<QWidget*> items() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QWidget* makeItem(const TolmChatAttachment& attachment) const;

    QList<TolmChatAttachment> m_attachments;
    Remove m_remove;
    QHBoxLayout* m_row;
    QList<QWidget*> m_items;
};

} // namespace tolm
