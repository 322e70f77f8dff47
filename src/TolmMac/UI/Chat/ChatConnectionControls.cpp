/*
 * Shows the row of connection controls beside a chat and opens the two popovers that belong to it.
 * The buttons for the Mac and for the information only toggle page flags; the page state's signal
 * then leads to syncPopovers(), which opens or hides popovers to match. A popover that closes by
 * itself clears its flag, so the flags and the screen agree whichever side starts. Visibility and
 * enabled state are worked out in render() from the feed, the store and whether the chat is empty.
 */
#include "TolmMac/UI/Chat/ChatConnectionControls.h"

#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatMacStatusButton.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatPageStore.h"
#include "TolmMac/UI/Chat/ChatPopover.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"
#include "TolmMac/UI/Home/ConnectionPill.h"
#include "TolmMac/UI/Home/HomeFeed.h"
#include "TolmMac/UI/Home/HomeMacOverview.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolm {

ChatConnectionControls::ChatConnectionControls(ChatPageStore& store, ChatPageState& state,
                                               const HomeViewModels& home, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_state(state)
    , m_home(home) {
    setObjectName(QStringLiteral("chatConnectionControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_pill = new ConnectionPill(home.feed);
    m_mac = new ChatMacStatusButton;
    // The click changes only the flag, so the popover can be opened or closed from elsewhere by
    // the same flag.
    connect(m_mac, &QAbstractButton::clicked, this,
            [this] { m_state.toggle(ChatPageState::Flag::showingMac); });
    m_refresh = new ChatIconButton(QStringLiteral("arrow.clockwise"), 13, Theme::Name::secondary,
                                   QSize(24, 24), tr("Refresh conversation"));
    m_refresh->setObjectName(QStringLiteral("chat.refreshConversation"));
    m_refresh->setToolTip(tr("Refresh conversation"));
    connect(m_refresh, &QAbstractButton::clicked, this,
            [this] { runDetached(this, [this] { return m_store.refreshMessages(false); }); });
    m_info = new ChatIconButton(QStringLiteral("info.circle"), 13, Theme::Name::secondary, QSize(24, 24),
                                tr("About Tolm Chat"));
    m_info->setObjectName(QStringLiteral("chat.about"));
    m_info->setToolTip(tr("About Tolm Chat"));
    connect(m_info, &QAbstractButton::clicked, this,
            [this] { m_state.toggle(ChatPageState::Flag::showingInfo); });
    row->addWidget(m_pill);
    row->addWidget(m_mac);
    row->addWidget(m_refresh);
    row->addWidget(m_info);

    connect(&home.feed, &HomeFeed::linkChanged, this, &ChatConnectionControls::render);
    connect(&home.feed, &HomeFeed::pendingDecisionsChanged, this, &ChatConnectionControls::render);
    connect(&m_store, &ChatPageStore::replyChanged, this, &ChatConnectionControls::render);
    connect(&m_store, &ChatPageStore::historyChanged, this, &ChatConnectionControls::render);
    // Other page flags change too, such as the one for composing, and have no bearing on the
    // popovers.
    connect(&m_state, &ChatPageState::changed, this, [this](ChatPageState::Flag flag) {
        if (flag == ChatPageState::Flag::showingMac || flag == ChatPageState::Flag::showingInfo) {
            syncPopovers();
        }
    });
    render();
}

// Null while no popover exists; the guarded pointer clears itself when the popover is deleted.
QWidget* ChatConnectionControls::macPopover() const {
    return m_macPopover.data();
}

QWidget* ChatConnectionControls::infoPopover() const {
    return m_infoPopover.data();
}

void ChatConnectionControls::setEmpty(bool empty) {
    if (empty != m_empty) {
        m_empty = empty;
        render();
    }
}

// An empty chat shows the connection pill in place of the Mac and refresh buttons; the information
// button stays in both cases. Refreshing is disabled while a reply runs or messages are loading,
// so no second load is started from here.
void ChatConnectionControls::render() {
    m_pill->setVisible(m_empty);
    m_mac->setVisible(!m_empty);
    m_refresh->setVisible(!m_empty);
    m_mac->setStatus(m_home.feed.link(), m_home.feed.pendingDecisions().size());
    m_refresh->setEnabled(!m_store.sending() && !m_store.loadingMessages());
}

// Made anew for each opening and returned without a parent, for the ChatPopover to take in.
QWidget* ChatConnectionControls::macOverview() {
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("home.macStatus.popover"));
    scroller->setFixedSize(600, 600);
    scroller->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, and only what is taller than the fixed 600 has
    // to be scrolled.
    scroller->setWidgetResizable(true);
    scroller->viewport()->setAutoFillBackground(false);
    ThinScrollBars::apply(scroller);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new ThemedLabel(tr("This Mac"), 18, Theme::Name::ink, QFont::DemiBold));
    heading->addStretch(1);
    heading->addWidget(new ConnectionPill(m_home.feed));
    column->addLayout(heading);
    column->addWidget(new HomeMacOverview(m_home));
    column->addStretch(1);
    scroller->setWidget(content);
    // This has to come after setWidget(), which turns the background filling of its widget on; set
    // earlier, it would be undone and the content would cover the popover's own surface.
    content->setAutoFillBackground(false);
    return scroller;
}

QWidget* ChatConnectionControls::about() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("chat.about.popover"));
    // The fixed width gives the wrapping text a definite line length, 290 - 2 * 20 = 250, from
    // which its height follows.
    content->setFixedWidth(290);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(new ThemedLabel(tr("Your Tolm conversations"), 14, Theme::Name::ink, QFont::DemiBold));
    auto* text =
        new ThemedLabel(tr("Chats use the same account and history as your phone. Voice and interactive "
                           "cards are available in the phone app."),
                        13, Theme::Name::secondary);
    text->setWordWrap(true);
    column->addWidget(text);
    return content;
}

void ChatConnectionControls::syncPopovers() {
    // The popover is held by reference to the member pointer, so assigning through an Entry sets
    // m_macPopover or m_infoPopover even though the loop works on copies of the entries.
    struct Entry {
        ChatPageState::Flag flag;
        QPointer<ChatPopover>& popover;
        QWidget* anchor;
    };
    for (Entry entry : {Entry{ChatPageState::Flag::showingMac, m_macPopover, m_mac},
                        Entry{ChatPageState::Flag::showingInfo, m_infoPopover, m_info}}) {
        const bool wanted = m_state.get(entry.flag);
        // A popover needs a visible button to point at: in an empty chat the Mac button is hidden,
        // so its flag opens nothing. One that still exists is not opened a second time.
        if (wanted && !entry.popover && entry.anchor->isVisible()) {
            auto* popover = new ChatPopover(
                entry.flag == ChatPageState::Flag::showingMac ? macOverview() : about(), this);
            entry.popover = popover;
            // Copied out because the lambda runs long after the loop's entry is gone.
            const ChatPageState::Flag flag = entry.flag;
            connect(popover, &ChatPopover::closed, this, [this, popover, flag] {
                // Clearing the flag can lead straight back into syncPopovers(), which then only
                // hides a popover that is closing anyway. It is deleted later because it is still
                // sending this signal; once it is gone the pointer is null and the next opening
                // builds fresh content.
                m_state.set(flag, false);
                popover->deleteLater();
            });
            popover->open(entry.anchor);
        } else if (!wanted && entry.popover) {
            // Only hidden here; the deletion is left to the handler of the closed signal above.
            entry.popover->hide();
        }
    }
}

} // namespace tolm
