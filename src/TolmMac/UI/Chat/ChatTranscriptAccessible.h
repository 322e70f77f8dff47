#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace tolm {

class ChatTranscript;

// The transcript's messages as a screen reader sees them: one element per row in the order of the chat,
// the row's view where it has one and a text element where it has none, so that messages far from what is
// shown can be read too. The controls above and below the messages stand before and after them.
class ChatTranscriptAccessible final : public QAccessibleWidget {
public:
    ChatTranscriptAccessible(QWidget* viewport, ChatTranscript* transcript);
    ~ChatTranscriptAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    QList<QWidget*> above() const;
    QWidget* below() const;
    QAccessibleInterface* rowElement(qsizetype row) const;
    // Lets go of the elements of rows no longer shown.
    void forgetGone() const;

    QPointer<ChatTranscript> m_transcript;
    // The element of each row without a view asked for, by what the row is known by.
    mutable QHash<QString, QAccessible::Id> m_elements;
};

} // namespace tolm
