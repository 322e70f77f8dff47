#include "TolmMac/UI/Chat/ChatHistorySidebar.h"

#include "TolmCore/DetachedTask.h"
#include "TolmMac/UI/Chat/ChatHistoryButton.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatPageHost.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatPageStore.h"
#include "TolmMac/UI/Chat/ChatTextButton.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Sessions/ThinScrollBars.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolm {

namespace {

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
        state.set(ChatPageState::Flag::composing, false);
        host.showChatSearch();
    });
    titleRow->addWidget(search);
    column->addLayout(titleRow);

    m_newChat = new ChatHistoryButton(tr("New chat"), QStringLiteral("square.and.pencil"), 14);
    m_newChat->setObjectName(QStringLiteral("chatHistory.newChat"));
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
            [this] { runDetached(m_store.refreshThreads(false)); });
    recentsRow->addWidget(m_refresh);
    column->addLayout(recentsRow);

    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("chatHistory.list"));
    scroller->setAccessibleName(QStringLiteral("Chat history"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    ThinScrollBars::apply(scroller);
    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);

    m_error = new ThemedLabel(QString(), 12, Theme::Name::secondary);
    m_error->setObjectName(QStringLiteral("chatHistory.error"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(10, 10, 10, 10);
    m_tryAgain = new ChatTextButton(tr("Try again"), 13, Theme::Name::accent, {10, 0, 10, 0});
    m_tryAgain->setObjectName(QStringLiteral("chatHistory.tryAgain"));
    connect(m_tryAgain, &QAbstractButton::clicked, this,
            [this] { runDetached(m_store.refreshThreads(false)); });
    m_loading = padded(new ActivitySpinner(16), 10);
    m_loading->setObjectName(QStringLiteral("chatHistory.loading"));
    m_empty = new ThemedLabel(tr("Your chats will appear here."), 12, Theme::Name::secondary);
    m_empty->setObjectName(QStringLiteral("chatHistory.empty"));
    m_empty->setContentsMargins(10, 10, 10, 10);
    m_showMore = new ChatTextButton(tr("Show more"), 13, Theme::Name::secondary, {10, 10, 10, 10});
    m_showMore->setObjectName(QStringLiteral("chatHistory.showMore"));
    connect(m_showMore, &QAbstractButton::clicked, this,
            [this] { runDetached(m_store.refreshThreads(true)); });
    m_list->addStretch(1);
    scroller->setWidget(content);
    content->setAutoFillBackground(false);
    column->addWidget(scroller, 1);

    connect(&m_store, &ChatPageStore::threadsChanged, this, &ChatHistorySidebar::render);
    connect(&m_store, &ChatPageStore::selectionChanged, this, &ChatHistorySidebar::render);
    connect(&m_store, &ChatPageStore::replyChanged, this, &ChatHistorySidebar::render);
    Theme::bind(this, [this] { update(); });
    render();
}

QList<ChatHistoryButton*> ChatHistorySidebar::rows() const {
    return m_order;
}

void ChatHistorySidebar::render() {
    const bool sending = m_store.sending();
    m_newChat->setEnabled(!sending);
    m_refresh->setEnabled(!m_store.loadingThreads());

    while (m_list->count() > 0) {
        delete m_list->takeAt(0);
    }
    QHash<QString, ChatHistoryButton*> rows;
    m_order.clear();
    const QString selected = m_store.selectedID();
    for (const TolmChatThread& thread : m_store.threads()) {
        if (rows.contains(thread.id)) {
            continue;
        }
        ChatHistoryButton* row = m_rows.take(thread.id);
        if (!row) {
            row = new ChatHistoryButton(thread.displayTitle(), QString(), 13.5);
            row->setObjectName(QStringLiteral("chatHistory.row"));
            connect(row, &QAbstractButton::clicked, this, [this, row] {
                for (const TolmChatThread& listed : m_store.threads()) {
                    if (m_rows.value(listed.id) == row) {
                        runDetached(m_store.select(listed));
                        return;
                    }
                }
            });
        }
        const bool open = thread.id == selected;
        row->setTitle(open ? m_store.title() : thread.displayTitle());
        row->setToolTip(plainToolTip(thread.displayTitle()));
        row->setPinned(thread.pinned.value_or(false));
        row->setSelected(open);
        row->setEnabled(!sending);
        rows.insert(thread.id, row);
        m_order.append(row);
        m_list->addWidget(row);
    }
    qDeleteAll(m_rows);
    m_rows = rows;

    const std::optional<QString> error = m_store.listError();
    m_error->setVisible(error.has_value());
    m_tryAgain->setVisible(error.has_value());
    m_loading->setVisible(!error && m_store.loadingThreads());
    m_empty->setVisible(!error && !m_store.loadingThreads() && m_store.threads().isEmpty());
    m_showMore->setVisible(m_store.nextCursor().has_value());
    m_showMore->setEnabled(!m_store.loadingThreads());
    if (error) {
        m_error->setText(*error);
    }
    m_list->addWidget(m_error);
    m_list->addWidget(m_tryAgain, 0, Qt::AlignLeft);
    m_list->addWidget(m_loading);
    m_list->addWidget(m_empty);
    m_list->addWidget(m_showMore, 0, Qt::AlignLeft);
    m_list->addStretch(1);
}

void ChatHistorySidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor fill = Theme::sidebar();
    fill.setAlphaF(fill.alphaF() * 0.55);
    painter.fillRect(rect(), fill);
}

} // namespace tolm
