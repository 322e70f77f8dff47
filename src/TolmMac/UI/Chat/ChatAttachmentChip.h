#pragma once

#include "TolmCore/TolmChatAttachment.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace tolm {

class ChatIconButton;

// A file attachment that is not an image: its kind's symbol, its name and size, and a remove button when the
// caller allows removal.
class ChatAttachmentChip final : public QWidget {
    Q_OBJECT

public:
    using Remove = std::function<void(const QString& id)>;

    ChatAttachmentChip(const TolmChatAttachment& attachment, Remove remove, QWidget* parent = nullptr);

    QString symbol() const;
    QLabel* nameLabel() const { return m_name; }
    QLabel* sizeLabel() const { return m_size; }
    // Null without a remove callback.
    ChatIconButton* removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_name;
    QLabel* m_size;
    ChatIconButton* m_remove = nullptr;
    QString m_symbol;
};

} // namespace tolm
