/*
 * Carries what a user did to a row past the row's destruction: one pass reads the open cards and
 * the first selection out of the live widgets, the other writes them into a rebuilt row. Cards are
 * matched by their reference id, but a selected text by its position among the row's selectable
 * widgets, so both passes must collect those widgets in the same way. Restoring does not use an
 * entry up; it stays until it is replaced or removed.
 */
#include "TolmMac/UI/Chat/ChatRowViewStates.h"

#include "TolmMac/UI/Chat/TolmComputerTaskView.h"

#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>

namespace tolm {

namespace {

// The row's texts a user can select, in the order the row holds them.
QList<QWidget*> selectableTexts(const QWidget& row) {
    QList<QWidget*> texts;
    for (QWidget* child : row.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<QLabel*>(child)) {
            if (label->textInteractionFlags() & Qt::TextSelectableByMouse) {
                texts.append(child);
            }
        } else if (qobject_cast<QTextEdit*>(child) != nullptr) {
            texts.append(child);
        }
    }
    return texts;
}

} // namespace

void ChatRowViewStates::keep(const QString& messageID, const QWidget& row) {
    State state;
    for (const TolmComputerTaskView* card : row.findChildren<TolmComputerTaskView*>()) {
        if (card->expanded()) {
            state.openTasks.insert(card->reference().id());
        }
    }
    const QList<QWidget*> texts = selectableTexts(row);
    for (qsizetype index = 0; index < texts.size(); ++index) {
        if (const auto* label = qobject_cast<QLabel*>(texts.at(index))) {
            if (label->hasSelectedText()) {
                // The first selection found wins, and later texts in the row are not looked at.
                state.selection = {index, label->selectionStart(), int(label->selectedText().size())};
                break;
            }
        } else if (const QTextCursor cursor = static_cast<QTextEdit*>(texts.at(index))->textCursor();
                   cursor.hasSelection()) {
            state.selection = {index, cursor.selectionStart(),
                               cursor.selectionEnd() - cursor.selectionStart()};
            break;
        }
    }
    // Keeping an untouched row drops its older entry, so a selection cleared since then does not
    // come back.
    if (state.openTasks.isEmpty() && state.selection.text < 0) {
        m_states.remove(messageID);
    } else {
        m_states.insert(messageID, state);
    }
}

void ChatRowViewStates::restore(const QString& messageID, QWidget& row) const {
    const auto found = m_states.constFind(messageID);
    if (found == m_states.constEnd()) {
        return;
    }
    for (TolmComputerTaskView* card : row.findChildren<TolmComputerTaskView*>()) {
        if (found->openTasks.contains(card->reference().id())) {
            card->setExpanded(true);
        }
    }
    const Selection& selection = found->selection;
    const QList<QWidget*> texts = selectableTexts(row);
    // -1 means nothing was selected; the upper check covers a rebuilt row with fewer texts than
    // before.
    if (selection.text < 0 || selection.text >= texts.size()) {
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(texts.at(selection.text))) {
        label->setSelection(selection.start, selection.length);
        return;
    }
    auto* edit = static_cast<QTextEdit*>(texts.at(selection.text));
    QTextCursor cursor(edit->document());
    // characterCount() includes the closing paragraph separator, so the last cursor position is
    // one less. If the text now has 10 characters, end is 10, and a kept selection from 8 with
    // length 5 shrinks to 8 to 10.
    const int end = edit->document()->characterCount() - 1;
    cursor.setPosition(std::min(selection.start, end));
    cursor.setPosition(std::min(selection.start + selection.length, end), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

void ChatRowViewStates::forget(const QString& messageID) {
    m_states.remove(messageID);
}

} // namespace tolm
