/*
 * Builds the history column once in the constructor and afterwards only updates it. Buttons start
 * store calls, the store reports back through its change signals, and these all lead to render,
 * which reads the store's whole state again and sets rows, visibility and enabled states from it.
 * The rows and the status widgets below them sit in one scroll area, so they scroll together. The
 * store is held by reference and the search button captures the page state and the host by
 * reference, so all three must outlive the sidebar.
 */
#include "TolmMac/UI/Chat/ChatHistorySidebar.h"

#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Chat/ChatHistoryButton.h"
#include "TolmMac/UI/Chat/ChatHistoryList.h"
#include "TolmMac/UI/Chat/ChatHistoryListModel.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatPageHost.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatPageStore.h"
#include "TolmMac/UI/Chat/ChatTextButton.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolm {

namespace {

// The trailing stretch takes the spare width and keeps the child at the left. The holder has no
// parent yet: the layout it is added to gives it one.
QWidget* padded(QWidget* child, int padding) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(child);
    layout->addStretch(1);
    return holder;
}

} // namespace

ChatHistorySidebar::ChatHistorySidebar(ChatPageStore& store, ChatPageState& state, ChatPageHost& host,
                                       QWidget* parent)
    : QWidget(parent)
    , m_store(store) {
    setObjectName(QStringLiteral("chatHistory"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 22, 12, 12);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(10, 0, 10, 6);
    auto* title = new ThemedLabel(tr("Tolm AI"), 16, Theme::Name::ink, QFont::DemiBold);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    auto* search = new ChatIconButton(QStringLiteral("magnifyingglass"), 13, Theme::Name::secondary,
                                      QSize(22, 22), tr("Search chats"));
    search->setObjectName(QStringLiteral("chatHistory.search"));
    search->setToolTip(tr("Search chats · ⌘K"));
    connect(search, &QAbstractButton::clicked, this, [&state, &host] {
        // Composing is switched off before the host is asked to show the search.
        state.set(ChatPageState::Flag::composing, false);
        host.showChatSearch();
    });
    titleRow->addWidget(search);
    column->addLayout(titleRow);

    m_newChat = new ChatHistoryButton(tr("New chat"), QStringLiteral("square.and.pencil"), 14);
    m_newChat->setObjectName(QStringLiteral("chatHistory.newChat"));
    // Qt maps CTRL to the Command key on macOS. The shortcut belongs to the button, so it does
    // nothing while render has the button disabled.
    m_newChat->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newChat, &QAbstractButton::clicked, this, [this] { m_store.newChat(); });
    column->addWidget(m_newChat);

    auto* recentsRow = new QHBoxLayout;
    recentsRow->setContentsMargins(10, 22, 10, 4);
    recentsRow->addWidget(new ThemedLabel(tr("Recents"), 12, Theme::Name::secondary));
    recentsRow->addStretch(1);
    m_refresh = new ChatIconButton(QStringLiteral("arrow.clockwise"), 11, Theme::Name::secondary,
                                   QSize(20, 20), tr("Refresh chats"));
    m_refresh->setObjectName(QStringLiteral("chatHistory.refresh"));
    m_refresh->setToolTip(tr("Refresh chats"));
    connect(m_refresh, &QAbstractButton::clicked, this,
            [this] { runDetached(this, [this] { return m_store.refreshThreads(false); }); });
    recentsRow->addWidget(m_refresh);
    column->addLayout(recentsRow);

    m_scroller = new QScrollArea;
    m_scroller->setObjectName(QStringLiteral("chatHistory.list"));
    m_scroller->setAccessibleName(QStringLiteral("Chat history"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setWidgetResizable(true);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport leaves its background unpainted so that the translucent fill from paintEvent
    // shows through.
    m_scroller->viewport()->setAutoFillBackground(false);
    ThinScrollBars::apply(m_scroller);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);

    // The model comes first because the list takes a reference to it.
    m_rowModel = new ChatHistoryListModel(this);
    m_rows = new ChatHistoryList(*m_rowModel);
    connect(m_rows, &ChatHistoryList::chosen, this, [this](int row) {
        if (const ChatHistoryRow* chosen = m_rowModel->rowAt(row)) {
            runDetached(this, [this, chosen] { return m_store.select(chosen->thread); });
        }
    });
    // The list is as tall as its rows: the scroll area around it follows the row the keyboard is on.
    connect(m_rows->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, content](const QModelIndex& current) {
                // The current index becomes invalid when no row is current, for example after the
                // list is emptied, and then there is nothing to scroll to.
                if (current.isValid()) {
                    const QRect place = m_rows->visualRect(current);
                    // ensureVisible expects coordinates of the scrolled content, while visualRect
                    // gives those of the list's viewport.
                    const QPoint centre = m_rows->viewport()->mapTo(content, place.center());
                    // The point is the row's centre, so the margin of half a height plus 2 brings
                    // the whole row into view: for a row 36 high, 20 above and below the centre.
                    m_scroller->ensureVisible(centre.x(), centre.y(), 0, place.height() / 2 + 2);
                }
            });
    list->addWidget(m_rows);

    m_error = new ThemedLabel(QString(), 12, Theme::Name::secondary);
    m_error->setObjectName(QStringLiteral("chatHistory.error"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(10, 10, 10, 10);
    m_tryAgain = new ChatTextButton(tr("Try again"), 13, Theme::Name::accent, {10, 0, 10, 0});
    m_tryAgain->setObjectName(QStringLiteral("chatHistory.tryAgain"));
    connect(m_tryAgain, &QAbstractButton::clicked, this,
            [this] { runDetached(this, [this] { return m_store.refreshThreads(false); }); });
    m_loading = padded(new ActivitySpinner(16), 10);
    m_loading->setObjectName(QStringLiteral("chatHistory.loading"));
    m_empty = new ThemedLabel(tr("Your chats will appear here."), 12, Theme::Name::secondary);
    m_empty->setObjectName(QStringLiteral("chatHistory.empty"));
    m_empty->setContentsMargins(10, 10, 10, 10);
    m_showMore = new ChatTextButton(tr("Show more"), 13, Theme::Name::secondary, {10, 10, 10, 10});
    m_showMore->setObjectName(QStringLiteral("chatHistory.showMore"));
    // Show more passes true where Refresh and Try again pass false; it is offered only while the
    // store has a next cursor.
    connect(m_showMore, &QAbstractButton::clicked, this,
            [this] { runDetached(this, [this] { return m_store.refreshThreads(true); }); });
    list->addWidget(m_error);
    list->addWidget(m_tryAgain, 0, Qt::AlignLeft);
    list->addWidget(m_loading);
    list->addWidget(m_empty);
    list->addWidget(m_showMore, 0, Qt::AlignLeft);
    list->addStretch(1);
    m_scroller->setWidget(content);
    // This has to follow setWidget, which turns the content's background filling on.
    content->setAutoFillBackground(false);
    column->addWidget(m_scroller, 1);

    // The connections and the first render come last, since render touches all the widgets made
    // above.
    connect(&m_store, &ChatPageStore::threadsChanged, this, &ChatHistorySidebar::render);
    connect(&m_store, &ChatPageStore::selectionChanged, this, &ChatHistorySidebar::render);
    connect(&m_store, &ChatPageStore::replyChanged, this, &ChatHistorySidebar::render);
    Theme::bind(this, [this] { update(); });
    render();
}

// Safe to repeat at any time, as it keeps no state of its own between calls. A running reply
// disables New chat and the rows, while a running load disables Refresh and Show more.
void ChatHistorySidebar::render() {
    const bool sending = m_store.sending();
    m_newChat->setEnabled(!sending);
    m_refresh->setEnabled(!m_store.loadingThreads());
    m_rowModel->setThreads(m_store.threads(), m_store.selectedID(), m_store.title(), !sending);
    // An empty list is hidden so that it takes no room above the status widgets.
    m_rows->setVisible(m_rowModel->rowCount() > 0);

    const std::optional<QString> error = m_store.listError();
    m_error->setVisible(error.has_value());
    m_tryAgain->setVisible(error.has_value());
    // An error takes the place of both the spinner and the empty text. The spinner does not depend
    // on the rows: a reload with 20 chats listed shows the rows and the spinner below them.
    m_loading->setVisible(!error && m_store.loadingThreads());
    m_empty->setVisible(!error && !m_store.loadingThreads() && m_store.threads().isEmpty());
    m_showMore->setVisible(m_store.nextCursor().has_value());
    m_showMore->setEnabled(!m_store.loadingThreads());
    // Without an error the label is hidden, so its old text can stay.
    if (error) {
        m_error->setText(*error);
    }
}

void ChatHistorySidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor fill = Theme::sidebar();
    // The theme's own transparency is scaled, not replaced: an alpha of 0.8 becomes 0.44.
    fill.setAlphaF(fill.alphaF() * 0.55);
    painter.fillRect(rect(), fill);
}

} // namespace tolm
