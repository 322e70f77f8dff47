/*
 * Builds the message composer and keeps it in step with the store and the page state. User actions
 * only call the store or set page flags; the signals of those two then run the render methods,
 * which read everything back, so a change made elsewhere shows up the same way. The editor is the
 * one part that is replaced: when another chat is selected, makeInput() swaps in a new one inside
 * a frame that stays. Because of that swap, code that touches the editor checks the pointer first,
 * and the tab order is set again whenever the editor or the attachments change.
 */
#include "TolmMac/UI/Chat/ChatComposer.h"

#include "TolmMac/Chat/ChatAttachmentPasteboard.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/UI/Chat/ChatAttachmentChooser.h"
#include "TolmMac/UI/Chat/ChatAttachmentDropDelegate.h"
#include "TolmMac/UI/Chat/ChatAttachmentStrip.h"
#include "TolmMac/UI/Chat/ChatComposerBox.h"
#include "TolmMac/UI/Chat/ChatControlButton.h"
#include "TolmMac/UI/Chat/ChatDropOverlay.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatPageStore.h"
#include "TolmMac/UI/Chat/ChatSendButton.h"
#include "TolmMac/UI/Chat/ChatTextButton.h"
#include "TolmMac/UI/Chat/ComposerInput.h"
#include "TolmMac/UI/Chat/RegularFilesPasteboard.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

namespace tolm {

using Flag = ChatPageState::Flag;

// Set as the store's attachment error by attachFromPasteboard() when files or images arrive at a
// bad moment with no text to paste instead.
const QString ChatComposer::notNowText =
    QStringLiteral("Attachments can't be added right now. Try again in a moment.");

namespace {

// Whether the pasteboard holds text that a plain paste would insert.
bool carriesText(const Pasteboard& pasteboard) {
    // The type is matched by its start, so "text/plain;charset=utf-8" counts as well as
    // "text/plain". Text of nothing but spaces and line breaks does not count, since pasting it
    // would give the user nothing.
    for (int item = 0; item < pasteboard.itemCount(); ++item) {
        for (const QString& type : pasteboard.types(item)) {
            if (type.startsWith(QStringLiteral("text/plain")) &&
                !pasteboard.data(item, type).trimmed().isEmpty()) {
                return true;
            }
        }
    }
    return false;
}

// Wraps the content in a new frame, which becomes its parent through the layout. The frame itself
// has no parent yet, so the caller has to put it into a layout. Without an alignment the content
// fills the frame.
QWidget* padded(QWidget* content, QMargins margins, Qt::Alignment alignment = {}) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(content, 0, alignment);
    return frame;
}

} // namespace

// The store, the page state and the chooser are kept as references and have to outlive the
// composer. Every widget is made before the first makeInput() and render calls, because those use
// the rows, the strip and the buttons without checking them.
ChatComposer::ChatComposer(ChatPageStore& store, ChatPageState& state, ChatAttachmentChooser& chooser,
                           QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_state(state)
    , m_chooser(chooser) {
    setObjectName(QStringLiteral("chatComposer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The open chat's failure, with a retry when the store kept the message.
    m_errorRow = new QWidget;
    auto* errorRow = new QHBoxLayout(m_errorRow);
    errorRow->setContentsMargins(12, 0, 12, 0);
    errorRow->setSpacing(12);
    m_error = new ThemedLabel(QString(), 12, Theme::Name::secondary);
    m_error->setObjectName(QStringLiteral("chatComposer.error"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_retry = new ChatTextButton(tr("Retry reply"), 12, Theme::Name::accent, {4, 0, 4, 0});
    m_retry->setObjectName(QStringLiteral("chatComposer.retry"));
    m_retry->setFont(Fonts::text(12, QFont::Medium));
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        // A retried reply is followed like a sent one.
        m_state.set(Flag::followingReply, true);
        m_store.retry();
    });
    errorRow->addWidget(m_error, 1, Qt::AlignTop);
    errorRow->addWidget(m_retry, 0, Qt::AlignTop);
    column->addWidget(m_errorRow);

    // A failed attachment, until dismissed.
    m_attachmentErrorRow = new QWidget;
    m_attachmentErrorRow->setObjectName(QStringLiteral("chatComposer.attachmentErrorRow"));
    auto* attachmentRow = new QHBoxLayout(m_attachmentErrorRow);
    attachmentRow->setContentsMargins(12, 0, 12, 0);
    attachmentRow->setSpacing(8);
    auto* warning = new SymbolView(QStringLiteral("exclamationmark.circle"), 12, Theme::Name::warning);
    m_attachmentError = new ThemedLabel(QString(), 12, Theme::Name::warning);
    m_attachmentError->setObjectName(QStringLiteral("chatComposer.attachmentError"));
    m_attachmentError->setWordWrap(true);
    m_dismiss = new ChatIconButton(QStringLiteral("xmark"), 9, Theme::Name::warning, QSize(18, 18),
                                   tr("Dismiss attachment error"));
    m_dismiss->setObjectName(QStringLiteral("chatComposer.dismissAttachmentError"));
    m_dismiss->setToolTip(tr("Dismiss attachment error"));
    // The row is not hidden here: it follows the store's error in renderAttachments().
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] { m_store.setAttachmentError(std::nullopt); });
    attachmentRow->addWidget(warning, 0, Qt::AlignTop);
    attachmentRow->addWidget(m_attachmentError, 1, Qt::AlignTop);
    attachmentRow->addWidget(m_dismiss, 0, Qt::AlignTop);
    column->addWidget(m_attachmentErrorRow);

    // The box.
    m_box = new ChatComposerBox;
    auto* boxColumn = new QVBoxLayout(m_box);
    // The bottom margin is 9 + 8 = 17, as the lowest 8 belong to the shadow. Measured from the
    // painted surface, the content has 9 above and below.
    boxColumn->setContentsMargins(10, 9, 10, 9 + ChatComposerBox::shadowRoom);
    boxColumn->setSpacing(8);
    m_strip = new ChatAttachmentStrip({}, ChatAttachmentRemoval::offered);
    connect(m_strip, &ChatAttachmentStrip::removeRequested, this,
            [this](const QString& id) { m_store.removeAttachment(id); });
    // The frame is kept as well as the strip, so that hiding it removes the padding too when there
    // are no attachments.
    m_stripRow = padded(m_strip, {8, 6, 8, 0});
    boxColumn->addWidget(m_stripRow);

    m_inputRow = new QHBoxLayout;
    m_inputRow->setSpacing(12);
    m_attach =
        new ChatControlButton(QStringLiteral("paperclip"), 17, QFont::Medium, tr("Attach files or images"));
    m_attach->setObjectName(QStringLiteral("chat.attachFiles"));
    // The number is part of the text, while the limit applied is TolmChatStore::attachmentLimit; a
    // change to one needs a change to the other.
    m_attach->setToolTip(tr("Attach files or images · Up to 3 files"));
    connect(m_attach, &QAbstractButton::clicked, this, &ChatComposer::chooseAttachments);
    // This frame holds the place of the editor in the row, so makeInput() can replace the editor
    // without knowing where it sits among the buttons.
    m_inputFrame = new QWidget;
    auto* inputLayout = new QVBoxLayout(m_inputFrame);
    inputLayout->setContentsMargins(0, 5, 0, 5);
    inputLayout->setSpacing(0);
    m_spinner = new ActivitySpinner(16);
    m_spinner->setObjectName(QStringLiteral("chatComposer.preparing"));
    m_spinner->setAccessibleName(tr("Preparing attachments"));
    m_spinnerFrame = new QWidget;
    // The spinner is shown and hidden through this frame, which gives its 24 points of width back
    // to the editor while nothing is being prepared.
    m_spinnerFrame->setFixedSize(24, 32);
    auto* spinnerLayout = new QVBoxLayout(m_spinnerFrame);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_send = new ChatSendButton;
    m_send->setObjectName(QStringLiteral("chatComposer.send"));
    connect(m_send, &QAbstractButton::clicked, this, &ChatComposer::sendOrStop);
    // Everything is aligned to the bottom, so the buttons stay beside the last line when the
    // editor grows taller.
    m_inputRow->addWidget(m_attach, 0, Qt::AlignBottom);
    m_inputRow->addWidget(m_inputFrame, 1, Qt::AlignBottom);
    m_inputRow->addWidget(m_spinnerFrame, 0, Qt::AlignBottom);
    m_inputRow->addWidget(padded(m_send, {0, 0, 0, 1}), 0, Qt::AlignBottom);
    boxColumn->addLayout(m_inputRow);
    column->addWidget(m_box);

    // The number here is only text; renderDraft() compares with TolmChatStore::draftLimitUnits,
    // and the two have to be changed together.
    m_limit = new ThemedLabel(tr("Message limit: 4,000 characters"), 12, Theme::Name::warning);
    m_limit->setObjectName(QStringLiteral("chatComposer.limit"));
    m_limit->setContentsMargins(12, 0, 12, 0);
    column->addWidget(m_limit);

    // The overlay is a child of the box but not in its layout, since it covers the other content.
    // Its geometry is therefore set by hand, in renderOverlay() and, through the event filter,
    // when the box is resized.
    m_overlay = new ChatDropOverlay(ChatComposerBox::radius, m_box);
    m_overlay->hide();
    m_box->installEventFilter(this);
    // The first argument is a function and not a value, so the delegate can ask for the store's
    // present answer instead of one taken at construction.
    m_drop = new ChatAttachmentDropDelegate(
        [this] { return m_store.canAttach(); },
        [this](const Pasteboard& pasteboard) { return attachFromPasteboard(pasteboard); }, this);
    m_drop->install(m_box);
    // The box and the editor report drags separately, each into its own flag; renderOverlay()
    // shows the overlay while either is on.
    connect(m_drop, &ChatAttachmentDropDelegate::targetedChanged, this,
            [this](bool targeted) { m_state.set(Flag::droppingAttachments, targeted); });

    // Command-Return sends, or stops the running reply, wherever the focus is in the window.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // On macOS Qt::CTRL stands for the Command key. Return and the keypad's Enter are
        // different keys to Qt, so each needs its own shortcut.
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &ChatComposer::sendOrStop);
    }

    connect(&m_store, &ChatPageStore::replyChanged, this, &ChatComposer::renderReply);
    connect(&m_store, &ChatPageStore::draftChanged, this, &ChatComposer::renderDraft);
    connect(&m_store, &ChatPageStore::attachmentsChanged, this, &ChatComposer::renderAttachments);
    connect(&m_store, &ChatPageStore::selectionChanged, this, &ChatComposer::openedChat);
    connect(&m_state, &ChatPageState::changed, this, [this](Flag flag) {
        if (flag == Flag::composing) {
            renderComposing();
        } else if (flag == Flag::droppingAttachments || flag == Flag::droppingIntoEditor) {
            renderOverlay();
        }
    });

    // The chat is noted before its editor is made, so a later selection signal for the same chat
    // leaves this editor alone. The editor comes before the renders because they pass the draft
    // and the drop permission on to it.
    m_inputChat = m_store.selectedID();
    makeInput();
    renderReply();
    renderDraft();
    renderAttachments();
    renderComposing();
    renderOverlay();
}

ChatComposer::~ChatComposer() {
    // Closing the window takes the focus from the editor; nothing of that may reach this half-destroyed
    // composer or the page state it writes to.
    if (m_input) {
        // The editor is a child widget and is deleted by the QWidget destructor, which runs after
        // this one. A focus or text signal sent then would run lambdas of an object whose own
        // members are already gone.
        m_input->disconnect(this);
    }
}

// Callers should not hold on to the result, as opening another chat replaces the editor.
ComposerInput* ChatComposer::input() const {
    return m_input.data();
}

void ChatComposer::makeInput() {
    if (ComposerInput* old = m_input.data()) {
        // Disconnecting comes first: hiding an editor that has the focus takes the focus away, and
        // the old editor must not report that, or its text, as belonging to the chat now open.
        // deleteLater() lets it finish an event it may still be handling.
        old->disconnect(this);
        m_inputFrame->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    ComposerInput::Configuration configuration;
    configuration.placeholder = tr("Ask Tolm…");
    configuration.fontSize = 15;
    configuration.minimumHeight = 24;
    configuration.maximumHeight = 160;
    configuration.focusOnAppear = true;
    configuration.onPasteAttachments = [this](const Pasteboard& pasteboard) {
        return attachFromPasteboard(pasteboard);
    };
    // The draft goes in before the signals are connected, so filling the editor is not taken for
    // typing. All the connections name this composer as receiver, which is what lets a single
    // disconnect(this) undo them.
    m_input = new ComposerInput(m_store.draft(), std::move(configuration));
    connect(m_input, &ComposerInput::attachmentDragChanged, this,
            [this](bool over) { m_state.set(Flag::droppingIntoEditor, over); });
    connect(m_input, &ComposerInput::submitRequested, this, [this] { submit(); });
    // A new editor knows nothing of the store's state, and changing chats need not change the
    // attachments, so the permission is handed over here as well as in renderAttachments().
    m_input->setCanDropAttachments(m_store.canAttach());
    m_input->textView()->setAccessibleDescription(tr("Return sends; Shift-Return adds a new line."));
    connect(m_input, &ComposerInput::textEdited, this,
            [this](const QString& text) { m_store.setDraft(text); });
    connect(m_input, &ComposerInput::focusedChanged, this,
            [this](bool focused) { m_state.set(Flag::composing, focused); });
    m_inputFrame->layout()->addWidget(m_input);
    orderTabs();
}

// A selection signal for the chat already shown is ignored; a new editor would lose the caret and
// the focus of the one in use.
void ChatComposer::openedChat() {
    if (m_store.selectedID() == m_inputChat) {
        return;
    }
    m_inputChat = m_store.selectedID();
    makeInput();
}

void ChatComposer::submit() {
    // Return sends only what can be sent; it never stops a reply.
    if (!m_store.canSend()) {
        return;
    }
    // The flag is set before sending, so whatever the store signals during send() already finds
    // the page following the reply.
    m_state.set(Flag::followingReply, true);
    m_store.send();
}

// Serves the send button and the Command-Return shortcuts. The running reply is checked first, so
// while one runs they stop it even if a new draft is ready to go.
void ChatComposer::sendOrStop() {
    if (m_store.sending()) {
        m_store.stop();
        return;
    }
    if (!m_store.canSend()) {
        return;
    }
    m_state.set(Flag::followingReply, true);
    m_store.send();
}

// True means the pasteboard has been dealt with, by attaching or by showing an error; false leaves
// it to the caller to treat it as ordinary content.
bool ChatComposer::attachFromPasteboard(const Pasteboard& pasteboard) {
    QList<TolmChatAttachmentSource> sources =
        ChatAttachmentPasteboard::sources(RegularFilesPasteboard(pasteboard));
    if (sources.isEmpty()) {
        return false;
    }
    // A full list goes on to the store even when canAttach() is false. With a limit of 3 and 3
    // files attached, a fourth skips the branch below and reaches addAttachments(), and the paste
    // counts as handled even if it also carries text.
    const bool full = m_store.attachments().size() >= TolmChatStore::attachmentLimit;
    if (!m_store.canAttach() && !full) {
        // The store would take nothing and say nothing (a reply runs, attachments are being prepared, the
        // history is not known yet): what was pasted is kept as text, or the user is told.
        if (carriesText(pasteboard)) {
            return false;
        }
        m_store.setAttachmentError(notNowText);
        return true;
    }
    m_store.addAttachments(std::move(sources), m_store.selection());
    return true;
}

void ChatComposer::chooseAttachments() {
    if (!m_store.canAttach()) {
        return;
    }
    // Taken now: files chosen after the user moved to another chat carry a token the store no longer knows.
    const QUuid token = m_store.selection();
    // The composer may be gone by the time the user has chosen, so the callback holds a guarded
    // pointer and does nothing once it is null.
    QPointer<ChatComposer> self(this);
    m_chooser.chooseFiles(this, [self, token](const QList<QUrl>& files) {
        if (!self) {
            return;
        }
        // canAttach() was asked only before the chooser opened. The store may be in another state
        // by now, so the files are passed on with the earlier token and the decision is left to
        // it.
        QList<TolmChatAttachmentSource> sources;
        for (const QUrl& file : files) {
            sources.append(TolmChatAttachmentSource::file(file));
        }
        self->m_store.addAttachments(std::move(sources), token);
    });
}

// The retry button sits inside the error row, so it shows only when there is an error and
// canRetry() is true; without an error the hidden row hides it too.
void ChatComposer::renderReply() {
    const std::optional<QString> error = m_store.error();
    m_error->setText(error.value_or(QString()));
    m_errorRow->setVisible(error.has_value());
    m_retry->setVisible(m_store.canRetry());
    m_send->setState(m_store.sending(), m_store.canSend());
}

// Text typed in the editor goes to the store first and can come back here through draftChanged, so
// setText() has to expect text the editor already holds.
void ChatComposer::renderDraft() {
    const QString draft = m_store.draft();
    if (m_input) {
        m_input->setText(draft);
    }
    // QString counts UTF-16 units, not visible characters: 3,999 letters and one emoji that takes
    // two units make 4,001. A draft exactly at the limit shows no notice.
    m_limit->setVisible(draft.size() > TolmChatStore::draftLimitUnits);
}

void ChatComposer::renderAttachments() {
    const QList<TolmChatAttachment>& attachments = m_store.attachments();
    // This method also renders the error and the spinner, so it can run while the list is
    // unchanged; the strip's items are then left as they are.
    if (attachments != m_strip->attachments()) {
        m_strip->setAttachments(attachments);
    }
    m_stripRow->setVisible(!attachments.isEmpty());
    const std::optional<QString> error = m_store.attachmentError();
    m_attachmentError->setText(error.value_or(QString()));
    m_attachmentErrorRow->setVisible(error.has_value());
    m_spinnerFrame->setVisible(m_store.preparingAttachments());
    const bool canAttach = m_store.canAttach();
    m_attach->setEnabled(canAttach);
    if (m_input) {
        m_input->setCanDropAttachments(canAttach);
    }
    // The strip's items may be new widgets, which would otherwise come late in the Tab chain
    // instead of before the attach button.
    orderTabs();
}

// The flag and the focus are tied in one direction more than the other: clearing the flag takes
// the focus from the editor, but setting it only emphasises the box and does not move the focus.
void ChatComposer::renderComposing() {
    const bool composing = m_state.get(Flag::composing);
    m_box->setEmphasised(composing);
    // Others clear the flag to take the focus away from the editor (the search opening, for one).
    if (!composing && m_input && m_input->textView()->hasFocus()) {
        m_input->textView()->clearFocus();
    }
}

void ChatComposer::renderOverlay() {
    const bool shown = m_state.get(Flag::droppingAttachments) || m_state.get(Flag::droppingIntoEditor);
    // The overlay covers only the painted surface, not the room for the shadow, and is placed
    // before it is shown so it does not appear at an old size.
    m_overlay->setGeometry(m_box->surface().toRect());
    m_overlay->setVisible(shown);
    if (shown) {
        m_overlay->raise();
    }
}

// Hidden and disabled controls are listed too, since Qt passes over them when Tab is pressed. This
// way the order need not be set again each time a row appears or goes.
QList<QWidget*> ChatComposer::tabOrder() const {
    QList<QWidget*> order{m_retry, m_dismiss};
    for (QWidget* item : m_strip->items()) {
        // The policy is tested by its Tab bit: Qt::StrongFocus contains it and passes,
        // Qt::ClickFocus does not. An item comes before the widgets inside it, which are searched
        // at every depth.
        if (item->focusPolicy() & Qt::TabFocus) {
            order.append(item);
        }
        for (QWidget* part : item->findChildren<QWidget*>()) {
            if (part->focusPolicy() & Qt::TabFocus) {
                order.append(part);
            }
        }
    }
    order.append(m_attach);
    if (m_input) {
        order.append(m_input->textView());
    }
    order.append(m_send);
    return order;
}

// Qt links two widgets at a time, so the list is chained from front to back: for A, B, C the calls
// are A to B, then B to C. Going in another order could undo links already made.
void ChatComposer::orderTabs() {
    const QList<QWidget*> order = tabOrder();
    for (qsizetype index = 1; index < order.size(); ++index) {
        QWidget::setTabOrder(order.at(index - 1), order.at(index));
    }
}

bool ChatComposer::event(QEvent* event) {
    // Tab order holds within one window, and a new parent can put the composer into a different
    // one, so the chain is set again.
    if (event->type() == QEvent::ParentChange) {
        orderTabs();
    }
    return QWidget::event(event);
}

bool ChatComposer::eventFilter(QObject* watched, QEvent* event) {
    // The box already has its new size when the resize event arrives, so surface() can be used at
    // once. The event is passed on and the box still handles it.
    if (watched == m_box && event->type() == QEvent::Resize) {
        m_overlay->setGeometry(m_box->surface().toRect());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolm
