#pragma once

#include "Platform/Pasteboard.h"

#include <QTextEdit>

#include <functional>

namespace tolm {

// The composer's plain-text editor. Return and keypad Enter submit; Shift-Return starts a new line; while an
// input method is composing, Return is left to it and does neither. Pastes are plain text, except that files
// and images (and a lone web address, which may stand for a copied image) are first offered to the attachment
// handler; files and images dragged onto it are taken as attachments while attachments may be added.
class ComposerTextView final : public QTextEdit {
    Q_OBJECT

public:
    // Takes the pasteboard's files or images as attachments; false when it took nothing.
    using PasteAttachments = std::function<bool(const Pasteboard& pasteboard)>;

    explicit ComposerTextView(QWidget* parent = nullptr);

    // Above and below the text.
    static constexpr int textInset = 2;

    void setPasteAttachments(PasteAttachments paste) { m_pasteAttachments = std::move(paste); }
    void setCanDropAttachments(bool can) { m_canDropAttachments = can; }
    bool canDropAttachments() const { return m_canDropAttachments; }

    // An input method's composition is in progress: there is pre-edit text that is not committed yet.
    bool hasMarkedText() const;

Q_SIGNALS:
    // Return or keypad Enter was pressed without Shift while no input method was composing.
    void submitRequested();
    // A drag of attachments came over the editor, or left it or was dropped.
    void attachmentDragChanged(bool over);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool takesAttachments(const QMimeData& source) const;
    // Offers or refuses a drag of attachments, and tells whether it is over the editor.
    void answerAttachmentDrag(QDropEvent* event);
    void reportDrag(bool over);
    void pastePlainText(const QMimeData& source);

    PasteAttachments m_pasteAttachments;
    bool m_canDropAttachments = false;
    bool m_readingDrop = false;
};

} // namespace tolm
