/*
 * Binds a plain text bar to the store's draft and shows the failure of the open chat above it.
 * Edits, sends and retries go to the store, and its signals all lead to the one render(), which
 * reads the whole state again. The focus of the field is passed on to the page state by an event
 * filter.
 */
#include "TolmMac/UI/Chat/ChatComposerSlot.h"

#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatPageStore.h"
#include "TolmMac/UI/Chat/ChatTextButton.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Sessions/FollowUpBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tolm {

ChatComposerSlot::ChatComposerSlot(ChatPageStore& store, ChatPageState& state, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_state(state) {
    setObjectName(QStringLiteral("chatComposer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(4, 0, 4, 0);
    m_error = new ThemedLabel(QString(), 12.5, Theme::Name::danger);
    m_error->setObjectName(QStringLiteral("chatComposer.error"));
    m_error->setWordWrap(true);
    m_retry = new ChatTextButton(tr("Try again"), 12.5, Theme::Name::accent, {6, 2, 6, 2});
    m_retry->setObjectName(QStringLiteral("chatComposer.retry"));
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        m_state.set(ChatPageState::Flag::followingReply, true);
        m_store.retry();
    });
    errorRow->addWidget(m_error, 1);
    errorRow->addWidget(m_retry, 0, Qt::AlignTop);
    column->addLayout(errorRow);

    m_bar = new FollowUpBar;
    m_bar->setPlaceholder(tr("Message Tolm"));
    m_bar->field()->setObjectName(QStringLiteral("chatComposer.input"));
    m_bar->field()->setAccessibleName(tr("Message"));
    m_bar->field()->installEventFilter(this);
    column->addWidget(m_bar);
    connect(m_bar, &FollowUpBar::draftEdited, this, [this] { m_store.setDraft(m_bar->draft()); });
    connect(m_bar, &FollowUpBar::sendRequested, this, [this] {
        // The bar's request is checked again here, so a send that does not come from the enabled
        // button is also refused when the store can't send.
        if (!m_store.canSend()) {
            return;
        }
        m_state.set(ChatPageState::Flag::followingReply, true);
        m_store.send();
    });
    connect(&m_store, &ChatPageStore::draftChanged, this, &ChatComposerSlot::render);
    connect(&m_store, &ChatPageStore::replyChanged, this, &ChatComposerSlot::render);
    connect(&m_store, &ChatPageStore::historyChanged, this, &ChatComposerSlot::render);
    render();
}

void ChatComposerSlot::render() {
    // After typing, the bar normally holds the store's text already, and the comparison keeps the
    // field from being rewritten under the user's caret.
    if (m_bar->draft() != m_store.draft()) {
        m_bar->setDraft(m_store.draft());
    }
    m_bar->setSendEnabled(m_store.canSend());
    const std::optional<QString> error = m_store.error();
    m_error->setText(error.value_or(QString()));
    // The error row is a bare layout and can't be hidden as a whole, so the label and the button
    // are each shown or hidden on their own.
    m_error->setVisible(error.has_value());
    m_retry->setVisible(m_store.canRetry());
}

// The flag follows the focus, but not the other way round: clearing the flag elsewhere leaves the
// field focused. Qt also sends FocusOut when the window stops being active, so the flag goes off
// then too. The events are passed on, as the field needs them itself.
bool ChatComposerSlot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_bar->field()) {
        if (event->type() == QEvent::FocusIn) {
            m_state.set(ChatPageState::Flag::composing, true);
        } else if (event->type() == QEvent::FocusOut) {
            m_state.set(ChatPageState::Flag::composing, false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolm
