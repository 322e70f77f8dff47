/*
 * Lays out the header row and keeps it in step with the chat store and the page state. Button
 * clicks act on the state, the store or the host and do not touch the header's own widgets; the
 * signals connected in the constructor lead to render. That method sets everything variable from
 * current values, so it may run at any time and any number of times.
 */
#include "TolmMac/UI/Chat/ChatHeader.h"

#include "TolmMac/UI/Chat/ChatControlButton.h"
#include "TolmMac/UI/Chat/ChatPageHost.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatPageStore.h"
#include "TolmMac/UI/Components/ElidedLabel.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {

// The chat controls' group: filled while the history is hidden, clear while it is shown.
class ControlGroup final : public QWidget {
public:
    // Holds the state by reference and reads the flag while painting. It does not listen for
    // changes itself, so ChatHeader::render has to call update() on it.
    explicit ControlGroup(ChatPageState& state)
        : m_state(state) {
        setObjectName(QStringLiteral("chatHeader.controls"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Returning before anything is drawn is what leaves the group clear.
        if (m_state.get(ChatPageState::Flag::showingHistory)) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 11, 11);
        painter.fillPath(shape, Theme::hover());
    }

private:
    ChatPageState& m_state;
};

class Rule final : public QWidget {
public:
    Rule() {
        setFixedSize(11, 18);
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(5, 0, 1, 18), Theme::line()); }
};

} // namespace

// The store, the state and the host are kept by reference, the host inside the search button's
// click handler, so they must outlive the header's use. The trailing widget is added to the row's
// layout, which makes it a child of the header.
ChatHeader::ChatHeader(ChatPageStore& store, ChatPageState& state, ChatPageHost& host, QWidget* trailing,
                       QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_state(state) {
    setObjectName(QStringLiteral("chatHeader"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 0, 22, 0);
    row->setSpacing(14);

    m_group = new ControlGroup(state);
    auto* controls = new QHBoxLayout(m_group);
    controls->setContentsMargins(3, 3, 3, 3);
    controls->setSpacing(2);
    m_toggle = new ChatControlButton(ChatControlGlyph::Kind::sidebar, tr("Hide chat history"));
    m_toggle->setObjectName(QStringLiteral("home.toggleChatHistory"));
    // On macOS Qt maps CTRL to Command and META to Control, so this is Control-Command-S.
    m_toggle->setShortcut(QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S));
    connect(m_toggle, &QAbstractButton::clicked, this,
            [this] { m_state.toggle(ChatPageState::Flag::showingHistory); });
    m_rule = new Rule;
    m_newChat = new ChatControlButton(ChatControlGlyph::Kind::newChat, tr("New chat"));
    m_newChat->setObjectName(QStringLiteral("chatHeader.newChat"));
    m_newChat->setToolTip(tr("New chat · ⌘N"));
    m_newChat->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newChat, &QAbstractButton::clicked, this, [this] { m_store.newChat(); });
    m_search = new ChatControlButton(ChatControlGlyph::Kind::search, tr("Search chats"));
    m_search->setObjectName(QStringLiteral("chatHeader.search"));
    m_search->setToolTip(tr("Search chats · ⌘K"));
    connect(m_search, &QAbstractButton::clicked, this, [this, &host] {
        // Cleared before the host is called, so that showChatSearch already finds the composing
        // flag off.
        m_state.set(ChatPageState::Flag::composing, false);
        host.showChatSearch();
    });
    controls->addWidget(m_toggle);
    controls->addWidget(m_rule);
    controls->addWidget(m_newChat);
    controls->addWidget(m_search);
    row->addWidget(m_group);

    // Created empty; the call to render at the end of the constructor gives it its first text.
    m_title = new ElidedLabel(QString(), 13, Theme::Name::secondary, QFont::Medium);
    m_title->setObjectName(QStringLiteral("chatHeader.title"));
    row->addWidget(m_title, 1);
    row->addStretch(0);
    row->addWidget(trailing);

    connect(&m_store, &ChatPageStore::selectionChanged, this, &ChatHeader::render);
    connect(&m_store, &ChatPageStore::replyChanged, this, &ChatHeader::render);
    // Showing the history is the one flag render reads, so changes to the others are passed over.
    connect(&m_state, &ChatPageState::changed, this, [this](ChatPageState::Flag flag) {
        if (flag == ChatPageState::Flag::showingHistory) {
            render();
        }
    });
    // Must come after all the widgets are made, since render uses them without null checks.
    render();
}

// m_empty starts as true, so the title stays hidden until the first call with false.
void ChatHeader::setEmpty(bool empty) {
    if (empty != m_empty) {
        m_empty = empty;
        render();
    }
}

// With the history shown, the toggle offers to hide it and the rule, New chat and Search chats
// disappear, leaving the toggle alone in the group. With it hidden, all of them are back.
void ChatHeader::render() {
    const bool history = m_state.get(ChatPageState::Flag::showingHistory);
    const QString toggle = history ? tr("Hide chat history") : tr("Show chat history");
    m_toggle->setAccessibleName(toggle);
    m_toggle->setToolTip(toggle);
    m_rule->setVisible(!history);
    m_newChat->setVisible(!history);
    m_search->setVisible(!history);
    // Qt does not fire the shortcut of a disabled button, so this also holds back ⌘N while the
    // store is sending.
    m_newChat->setEnabled(!m_store.sending());
    // The flag may have changed without the group's size changing, so its fill needs a repaint of
    // its own.
    m_group->update();
    m_title->setText(m_store.title());
    // The title keeps its place while hidden, so the trailing controls stay at the right end.
    QSizePolicy keep = m_title->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_title->setSizePolicy(keep);
    m_title->setVisible(!m_empty);
}

} // namespace tolm
