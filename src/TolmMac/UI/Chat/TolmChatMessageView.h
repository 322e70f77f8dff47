#pragma once

#include "TolmCore/TolmChatMessage.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace tolm {

class ChatAttachmentStrip;
class ChatIconButton;
class ChatMessageBody;
class ThemedLabel;

// One message of the open chat: the user's own as a bubble on the trailing side under the files it carried;
// a reply across the full width with its text, a card per computer task, its files, links to its web sources,
// a notice for what only the phone can show, a mark for a reply that ended badly and a copy control.
class TolmChatMessageView final : public QWidget {
    Q_OBJECT

public:
    // Makes the card of a computer task a reply refers to; without one, no cards are shown.
    using TaskCardFactory = std::function<QWidget*(const TolmComputerTaskReference& reference)>;

    // The part of a reply's text a view shows, for a reply too long to lay out at once: from `from` up to
    // `to` (its end when -1). Only the last part shows what follows the text.
    struct TextPart {
        qsizetype from = 0;
        qsizetype to = -1;
        bool last = true;

        friend bool operator==(const TextPart&, const TextPart&) = default;
    };

    explicit TolmChatMessageView(const TolmChatMessage& message, TaskCardFactory taskCards = nullptr,
                                 QWidget* parent = nullptr);
    TolmChatMessageView(const TolmChatMessage& message, TaskCardFactory taskCards, QWidget* parent,
                        TextPart part);

    const TolmChatMessage& message() const { return m_message; }
    TextPart part() const { return m_part; }
    // Shows another state of the same message; a reply's text that grew redraws only its changed tail.
    void setMessage(const TolmChatMessage& message);
    void setMessage(const TolmChatMessage& message, TextPart part);

    static bool isUser(const TolmChatMessage& message) { return message.role == TolmChatRole::user; }
    static bool interrupted(const std::optional<TolmChatStatus>& status);
    // The label of a source link: its title, else its host, else "Source".
    static QString sourceTitle(const TolmChatSource& source);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    ChatMessageBody* body() const { return m_body; }
    QWidget* bubble() const { return m_bubble; }
    ChatIconButton* copyButton() const { return m_copy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the user's files and bubble at the trailing side of a width, or only measures them; the height.
    int placeUser(int width, bool place) const;
    // Cards left over from an earlier build are reused for the same tasks, so they keep their own state.
    void build(QHash<QString, QWidget*>* reusableCards = nullptr);
    void buildUser();
    void buildReply(QHash<QString, QWidget*>* reusableCards);
    void clear();
    // The part of the reply's display text this view shows.
    QString shownText() const;

    TolmChatMessage m_message;
    TextPart m_part;
    TaskCardFactory m_taskCards;
    QVBoxLayout* m_column = nullptr;
    ChatMessageBody* m_body = nullptr;
    QWidget* m_bubble = nullptr;
    ChatAttachmentStrip* m_strip = nullptr;
    ChatIconButton* m_copy = nullptr;
    // The reply's parts after its text, rebuilt when they change.
    QWidget* m_tail = nullptr;
    // The task cards shown, by the task's identity.
    QHash<QString, QWidget*> m_cards;
};

} // namespace tolm
