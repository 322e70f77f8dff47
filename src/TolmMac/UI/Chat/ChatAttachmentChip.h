#pragma once

#include "TolmCore/TolmChatAttachment.h"
#include "TolmMac/UI/Chat/ChatAttachmentRemoval.h"

#include <QWidget>

class QLabel;

namespace tolm {

class ChatIconButton;

// A file attachment that is not an image: its kind's symbol, its name and size, and a remove button when the
// caller offers removal.
class ChatAttachmentChip final : public QWidget {
    Q_OBJECT

public:
    ChatAttachmentChip(const TolmChatAttachment& attachment, ChatAttachmentRemoval removal,
                       QWidget* parent = nullptr);

    QString symbol() const;
    QLabel* nameLabel() const { return m_name; }
    QLabel* sizeLabel() const { return m_size; }
    // Null unless removal is offered.
    ChatIconButton* removeButton() const { return m_remove; }

Q_SIGNALS:
    // The remove button was pressed.
    void removeRequested(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_name;
    QLabel* m_size;
    ChatIconButton* m_remove = nullptr;
    QString m_symbol;
};

} // namespace tolm
