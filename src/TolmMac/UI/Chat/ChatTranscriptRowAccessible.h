#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace tolm {

class ChatTranscript;

// A message of the transcript, or a part of a cut reply, that has no view, for a screen reader: its text, the
// part it is, where it lies, and whether it is in sight. Found by what its row is known by, so it stays the
// same element while rows change around it.
class ChatTranscriptRowAccessible final : public QAccessibleInterface {
public:
    ChatTranscriptRowAccessible(ChatTranscript* transcript, QString key, qsizetype row);

    QString key() const { return m_key; }
    // Where the row is now, or -1 when it is gone.
    qsizetype row() const;

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override;

private:
    QPointer<ChatTranscript> m_transcript;
    QString m_key;
    mutable qsizetype m_row;
};

} // namespace tolm
