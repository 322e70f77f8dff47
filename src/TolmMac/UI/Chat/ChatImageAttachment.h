#pragma once

#include "TolmCore/TolmChatAttachment.h"
#include "TolmMac/UI/Chat/ChatAttachmentRemoval.h"
#include "TolmMac/UI/Chat/ChatImagePreview.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace tolm {

// An image attachment: its thumbnail, which opens a preview of the whole image, and a remove button over its
// top trailing corner that shows while the pointer is over the thumbnail or the button has the focus.
class ChatImageAttachment final : public QWidget {
    Q_OBJECT

public:
    ChatImageAttachment(const TolmChatAttachment& attachment, ChatAttachmentRemoval removal,
                        QWidget* parent = nullptr);
    ~ChatImageAttachment() override;

    const TolmChatAttachment& attachment() const { return m_attachment; }
    const QImage& thumbnail() const { return m_thumbnail; }
    QSizeF previewSize() const;
    bool hovering() const { return m_hovering; }
    bool previewing() const { return m_previewing; }
    bool removeShown() const;

    QAbstractButton* thumbnailButton() const { return m_thumbnailButton; }
    // Null unless removal is offered.
    QAbstractButton* removeButton() const { return m_removeButton; }
    // The open preview, or null.
    ChatImagePreview* preview() const { return m_preview; }

Q_SIGNALS:
    void thumbnailChanged();
    void previewChanged();
    // The remove button was pressed.
    void removeRequested(const QString& id);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadThumbnail();
    void setThumbnail(const QImage& image);
    void openPreview();
    void setPreviewing(bool previewing);
    void place();

    TolmChatAttachment m_attachment;
    QImage m_thumbnail;
    bool m_hovering = false;
    bool m_previewing = false;
    QAbstractButton* m_thumbnailButton;
    QAbstractButton* m_removeButton = nullptr;
    QFutureWatcher<QImage> m_thumbnailWatcher;
    QFutureWatcher<QImage> m_previewWatcher;
    QPointer<ChatImagePreview> m_preview;
};

} // namespace tolm
