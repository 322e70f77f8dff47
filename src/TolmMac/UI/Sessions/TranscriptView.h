#pragma once

#include "TolmCore/AssistantConversationState.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>

#include <optional>

class QPropertyAnimation;

namespace tolm {

class MessageRow;
class TranscriptColumn;
class SymbolLabel;
class ThemedLabel;

// The live conversation's messages, oldest first, then what the assistant is doing and the last error. Only
// rows whose message changed are redrawn. It scrolls to the end when it comes on screen, and again (briefly
// animated) whenever the last message's text changes: to the activity row while the assistant works.
class TranscriptView final : public QScrollArea {
    Q_OBJECT

public:
    explicit TranscriptView(QWidget* parent = nullptr);

    void setState(const AssistantConversationState& state);
    // The transcript has just come on screen with this state: scrolls to the last message without animation.
    void cameOnScreen(const AssistantConversationState& state);

    QList<MessageRow*> rows() const;
    QWidget* activityRow() const { return m_activity; }
    // Where the last scroll went, and how many scrolls there were.
    QWidget* lastScrollTarget() const { return m_lastTarget; }
    int scrollCount() const { return m_scrolls; }

    static constexpr int maximumContentWidth = 820;

private:
    void updateRows(const QList<AssistantMessage>& messages);
    void placeParts();
    void scrollTo(QWidget* target, bool animated);

    TranscriptColumn* m_column;
    ThemedLabel* m_empty;
    QWidget* m_activity;
    ThemedLabel* m_activityText;
    SymbolLabel* m_error;
    QList<MessageRow*> m_rows;
    QHash<QString, MessageRow*> m_rowsById;
    std::optional<QString> m_lastText;
    bool m_busy = false;
    QPropertyAnimation* m_animation;
    QPointer<QWidget> m_lastTarget;
    int m_scrolls = 0;
};

} // namespace tolm
