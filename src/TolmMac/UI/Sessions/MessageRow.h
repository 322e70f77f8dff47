#pragma once

#include "TolmCore/AssistantMessage.h"

#include <QWidget>

class QLabel;

namespace tolm {

class MessageText;
class ThemedLabel;

// One message of a live transcript: the user's own as a bubble on the trailing side with its delivery mark,
// the assistant's as formatted text.
class MessageRow final : public QWidget {
    Q_OBJECT

public:
    explicit MessageRow(const AssistantMessage& message, QWidget* parent = nullptr);

    const AssistantMessage& message() const { return m_message; }
    // Redraws only what changed; the role of a row never changes.
    void setMessage(const AssistantMessage& message);

    QLabel* bubble() const { return m_bubble; }
    ThemedLabel* deliveryMark() const { return m_delivery; }
    MessageText* reply() const { return m_reply; }

private:
    void showDelivery();
    void nameReply();

    AssistantMessage m_message;
    QLabel* m_bubble = nullptr;
    ThemedLabel* m_delivery = nullptr;
    MessageText* m_reply = nullptr;
};

} // namespace tolm
