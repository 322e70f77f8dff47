/*
 * Builds the search panel's widgets once and then keeps them in step with a ChatSearchState, which
 * supplies the query, the results and the selected index. Typing, arrow keys, Return and clicks
 * become calls on the state; its signals come back and run refresh() or, for a change of
 * selection, the lighter showSelection(). Both sides share one numbering: result rows from 0, then
 * New chat, then Settings. Closing is handed to the host, and the state is started by the first
 * show, not by the constructor.
 */
#include "TolmMac/UI/Chat/ChatSearchOverlay.h"

#include "TolmCore/TimerFactory.h"
#include "TolmMac/UI/Chat/ChatSearchHost.h"
#include "TolmMac/UI/Chat/ChatSearchRow.h"
#include "TolmMac/UI/Chat/ChatSearchState.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SearchField.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolm {

namespace {

constexpr int panelWidth = 540;
constexpr int outerPadding = 28;
constexpr double panelRadius = 18;
constexpr qint64 focusDelayMilliseconds = 100;

// The raised, rounded panel; clicks inside it never reach the backdrop.
class Panel final : public QWidget {
public:
    Panel() {
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), panelRadius, panelRadius);
        painter.fillPath(shape, Theme::raised());
        QPainterPath border;
        // The one-point pen is centred on its path, so an inset of half a point keeps the whole
        // line inside the widget. The radius shrinks by the same half, from 18 to 17.5, to stay
        // concentric with the filled shape.
        border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panelRadius - 0.5,
                              panelRadius - 0.5);
        painter.strokePath(border, QPen(Theme::line(), 1));
    }
    // QWidget's own handler ignores a press, which would pass it up to the overlay, and the
    // overlay's handler closes the search.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// A one-point rule across the panel.
class Divider final : public QWidget {
public:
    Divider() {
        setFixedHeight(1);
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::line()); }
};

// The "esc" badge that closes the panel.
class EscapeBadge final : public QAbstractButton {
public:
    EscapeBadge() {
        setText(tr("esc"));
        setFont(Fonts::text(11));
        setAccessibleName(tr("Close search"));
        // Focus comes by Tab but not by click, so pressing the badge with the mouse does not take
        // the focus from the search field.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Theme::bind(this, [this] { update(); });
    }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        // Leaves 6 points at either side of the text and 3 above and below. Rounding up keeps a
        // fractional text width from being clipped, as the fixed size policy gives the badge
        // exactly this size.
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 12)),
                     int(std::ceil(metrics.height() + 6)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(shape, isDown() ? Theme::selection() : Theme::hover());
        painter.setPen(Theme::secondary());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            FocusRing::paint(painter, QRectF(rect()), 4);
        }
    }
    // Lets Return and Enter press the badge once it has been reached by Tab; other keys keep the
    // button's usual handling.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

ThemedLabel* sectionTitle(const QString& text) {
    auto* label = new ThemedLabel(text, 12, Theme::Name::secondary);
    // The left inset of 10 equals the horizontal padding of ChatSearchRow, so a title starts where
    // the rows' symbol frames start.
    label->setContentsMargins(10, 8, 10, 5);
    return label;
}

QVBoxLayout* column(QWidget* holder, int margin, int spacing) {
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

QString shortcutText(const QKeySequence& sequence) {
    // NativeText spells keys as the platform does: on macOS, where Qt::CTRL stands for the Command
    // key, Ctrl and comma read as "⌘,".
    return sequence.toString(QKeySequence::NativeText);
}

} // namespace

ChatSearchOverlay::ChatSearchOverlay(ChatSearchStore& store, ChatSearchHost& host, TimerFactory& timers,
                                     QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_timers(timers)
    , m_state(std::make_unique<ChatSearchState>(store, host, timers)) {
    setObjectName(QStringLiteral("chatSearch.overlay"));
    // Mouse events left unhandled here stop at the overlay instead of passing to the parent it
    // covers.
    setAttribute(Qt::WA_NoMousePropagation);
    // The order matters: build() connects widgets to m_state, which the initializer list has
    // already made, and creates the widgets that refresh() below writes to.
    build();
    for (const auto slice : {&ChatSearchState::queryChanged, &ChatSearchState::listingChanged,
                             &ChatSearchState::sendingChanged}) {
        connect(m_state.get(), slice, this, &ChatSearchOverlay::refresh);
    }
    // Moving the selection changes highlights and scrolling, so it skips the full refresh.
    connect(m_state.get(), &ChatSearchState::selectedChanged, this, &ChatSearchOverlay::showSelection);
    if (parent) {
        // The overlay sits in no layout of its parent, so it takes the parent's size here and
        // follows later resizes through eventFilter().
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    refresh();
}

// Defined here because the header only forward-declares ChatSearchState and Timer, and unique_ptr
// needs the complete types to delete them.
ChatSearchOverlay::~ChatSearchOverlay() = default;

void ChatSearchOverlay::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(outerPadding, outerPadding, outerPadding, outerPadding);
    // The stretches of 1 above and 2 below place the panel above the middle: with 300 spare
    // points, 100 go above it and 200 below.
    outer->addStretch(1);
    m_panel = new Panel;
    m_panel->setObjectName(QStringLiteral("chat.search.panel"));
    m_panel->setAccessibleName(tr("Search chats"));
    m_panel->setFixedWidth(panelWidth);
    auto* shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setColor(QColor(0, 0, 0, int(0.16 * 255)));
    shadow->setBlurRadius(48);
    shadow->setOffset(0, 16);
    m_panel->setGraphicsEffect(shadow);
    outer->addWidget(m_panel, 0, Qt::AlignHCenter);
    outer->addStretch(2);

    auto* stack = column(m_panel, 0, 0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 18, 18, 18);
    header->setSpacing(10);
    header->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 16, Theme::Name::secondary));
    m_field = new SearchField(tr("Search chats"), tr("Search chats"), 15);
    m_field->setObjectName(QStringLiteral("chatSearch.field"));
    // The field holds the focus while the user types, so eventFilter() must see its keys before
    // the line edit handles them.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, m_state.get(), &ChatSearchState::setQuery);
    header->addWidget(m_field, 1);
    m_spinner = new ActivitySpinner(14);
    m_spinner->setObjectName(QStringLiteral("chatSearch.spinner"));
    header->addWidget(m_spinner);
    auto* close = new EscapeBadge;
    close->setObjectName(QStringLiteral("chatSearch.close"));
    connect(close, &QAbstractButton::clicked, this, &ChatSearchOverlay::close);
    m_close = close;
    header->addWidget(close);
    stack->addLayout(header);
    stack->addWidget(new Divider);

    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("chatSearch.results"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setFocusPolicy(Qt::NoFocus);
    // The colour is written into the style sheet's text, so a repaint alone would not change it;
    // the callback builds the sheet anew. HexArgb keeps the colour's alpha, which the default
    // name() drops.
    Theme::bind(m_list, [list = m_list] {
        list->verticalScrollBar()->setStyleSheet(
            QStringLiteral(
                "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; border: none; }"
                "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 24px; }"
                "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                " { background: transparent; }")
                .arg(Theme::strongLine().name(QColor::HexArgb)));
    });
    auto* listContent = new QWidget;
    listContent->setAutoFillBackground(false);
    m_rowsLayout = column(listContent, 8, 3);
    m_section = sectionTitle(QString());
    m_section->setObjectName(QStringLiteral("chatSearch.section"));
    // The section title must stay the layout's first item, because rebuildRows() inserts result
    // rows from position 1 on.
    m_rowsLayout->addWidget(m_section);
    // The message and its "Try again" share a line, so that a failure fits the list's height.
    auto* messageLine = new QHBoxLayout;
    messageLine->setContentsMargins(0, 0, 0, 0);
    messageLine->setSpacing(4);
    m_message = new ThemedLabel(QString(), 13, Theme::Name::secondary);
    m_message->setObjectName(QStringLiteral("chatSearch.message"));
    m_message->setWordWrap(true);
    m_message->setContentsMargins(10, 10, 10, 10);
    messageLine->addWidget(m_message, 1);
    m_tryAgain = new QuietButton(tr("Try again"));
    m_tryAgain->setObjectName(QStringLiteral("chatSearch.tryAgain"));
    connect(m_tryAgain, &QAbstractButton::clicked, m_state.get(), &ChatSearchState::searchAgain);
    messageLine->addWidget(m_tryAgain, 0, Qt::AlignVCenter);
    m_rowsLayout->addLayout(messageLine);
    m_showMore = new QuietButton(tr("Show more results"));
    m_showMore->setObjectName(QStringLiteral("chatSearch.showMore"));
    connect(m_showMore, &QAbstractButton::clicked, m_state.get(), &ChatSearchState::showMore);
    m_rowsLayout->addWidget(m_showMore, 0, Qt::AlignLeft);
    m_rowsLayout->addStretch(1);
    m_list->setWidget(listContent);
    // QScrollArea::setWidget() turns the widget's background fill on, so it has to be switched off
    // again after that call for the panel's colour to show through.
    listContent->setAutoFillBackground(false);
    stack->addWidget(m_list);

    auto* actions = new QWidget;
    auto* actionColumn = column(actions, 8, 3);
    actionColumn->addWidget(sectionTitle(QStringLiteral("Quick actions")));
    m_newChat = new ChatSearchRow({QStringLiteral("square.and.pencil"), QStringLiteral("New chat"), QString(),
                                   shortcutText(QKeySequence(QKeySequence::New)), true, 35});
    m_newChat->setObjectName(QStringLiteral("chatSearch.newChat"));
    actionColumn->addWidget(m_newChat);
    m_settings = new ChatSearchRow({QStringLiteral("gearshape"), QStringLiteral("Settings"), QString(),
                                    shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Comma)), true, 35});
    m_settings->setObjectName(QStringLiteral("chatSearch.settings"));
    actionColumn->addWidget(m_settings);
    // The result count is read at the time of the click, because the quick actions are numbered
    // after the results. With 7 results New chat is index 7 and Settings 8; when a further page
    // brings the count to 12, they become 12 and 13.
    connect(m_newChat, &QAbstractButton::clicked, this,
            [this] { m_state->activate(int(m_state->results().size())); });
    connect(m_settings, &QAbstractButton::clicked, this,
            [this] { m_state->activate(int(m_state->results().size()) + 1); });
    stack->addWidget(actions);
    stack->addWidget(new Divider);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(18, 12, 18, 12);
    m_footer = new ThemedLabel(QString(), 11, Theme::Name::secondary);
    m_footer->setObjectName(QStringLiteral("chatSearch.footer"));
    footer->addWidget(m_footer);
    footer->addStretch(1);
    auto* keys = new ThemedLabel(tr("↑ ↓  Navigate    ↵  Open"), 11, Theme::Name::secondary);
    keys->setObjectName(QStringLiteral("chatSearch.keys"));
    footer->addWidget(keys);
    stack->addLayout(footer);
}

// Brings the widgets in line with the state after a change of query, listing or sending.
// rebuildRows() has to run before the loop over m_rows and before showSelection(), since both use
// row positions that must match the current results.
void ChatSearchOverlay::refresh() {
    const ChatSearchState& state = *m_state;
    m_spinner->setVisible(state.loading());
    m_section->setText(state.sectionTitle());
    rebuildRows();
    const std::optional<QString> message = state.listMessage();
    m_message->setVisible(message.has_value());
    m_message->setText(message.value_or(QString()));
    m_tryAgain->setVisible(state.validQuery() && state.error().has_value());
    m_showMore->setVisible(state.cursor().has_value());
    // While a load runs the button keeps its place but cannot be pressed, so it starts no second
    // request.
    m_showMore->setEnabled(!state.loading());
    for (int index = 0; index < m_rows.size(); ++index) {
        m_rows.at(index)->setEnabled(state.rowEnabled(index));
    }
    // The index one past the last row asks about New chat; Settings is left as it is.
    m_newChat->setEnabled(state.rowEnabled(int(m_rows.size())));
    m_footer->setText(state.footerText());
    // The state decides the list's height, so the panel grows and shrinks with it, and rows that
    // do not fit are reached by scrolling.
    m_list->setFixedHeight(state.resultHeight());
    showSelection();
}

// Describes the wanted rows as a flat list of strings and replaces the widgets only when it
// differs from the list behind the present ones. refresh() also runs for changes that leave the
// results alone, and new widgets would then cost a row its keyboard focus for nothing.
void ChatSearchOverlay::rebuildRows() {
    const ChatSearchState& state = *m_state;
    const bool recent = state.trimmedQuery().isEmpty();
    // The leading word tells the two modes apart. The same chats without excerpts would otherwise
    // give equal lists, though a recent row differs from a found one in height and trailing text.
    QStringList shown{recent ? QStringLiteral("recent") : QStringLiteral("found")};
    for (const TolmChatThread& thread : state.results()) {
        shown << thread.id << thread.displayTitle() << (thread.match ? thread.match->excerpt : QString());
    }
    if (shown == m_rowsShown) {
        return;
    }
    m_rowsShown = shown;
    // Deleting a widget also takes it out of its layout, so the places after the section title are
    // free again before new rows go in.
    qDeleteAll(m_rows);
    m_rows.clear();
    int index = 0;
    for (const TolmChatThread& thread : state.results()) {
        ChatSearchRow::Content content;
        content.symbol = QStringLiteral("bubble.left");
        content.title = thread.displayTitle();
        if (!recent && thread.match.has_value()) {
            content.excerpt = thread.match->excerpt;
        }
        content.trailing = recent ? tr("Tolm") : QString();
        // With the spacing between rows, a row takes 38 points of the list, or 54 with its excerpt line.
        content.height = recent ? 35 : 51;
        auto* row = new ChatSearchRow(content);
        // The index is captured by value, so a row keeps its own position while the counter moves
        // on. It stays correct because a change in the ids or their order replaces the whole set
        // of rows.
        connect(row, &QAbstractButton::clicked, this, [this, index] { m_state->activate(index); });
        // Place 0 belongs to the section title, so row 0 goes to place 1, and the message line,
        // "Show more results" and the stretch are pushed down.
        m_rowsLayout->insertWidget(1 + index, row);
        // A child added to a parent that is already visible starts hidden, so the row is shown
        // explicitly.
        row->show();
        m_rows.append(row);
        ++index;
    }
    // Newly made widgets join the end of the focus chain, so without this Tab would reach the new
    // rows after Settings.
    orderTabs();
}

void ChatSearchOverlay::showSelection() {
    const int selected = m_state->selected();
    for (int index = 0; index < m_rows.size(); ++index) {
        m_rows.at(index)->setHighlighted(index == selected);
    }
    // Continues the numbering past the rows: with 3 rows, indexes 0 to 2 are results, 3 is New
    // chat and 4 is Settings.
    m_newChat->setHighlighted(selected == int(m_rows.size()));
    m_settings->setHighlighted(selected == int(m_rows.size()) + 1);
    // The quick actions lie outside the scroll area, so scrolling is needed just for a selected
    // result row.
    if (selected < m_rows.size()) {
        m_list->ensureWidgetVisible(m_rows.at(selected), 0, 0);
    }
}

void ChatSearchOverlay::orderTabs() {
    QList<QWidget*> chain{m_field, m_close};
    for (ChatSearchRow* row : std::as_const(m_rows)) {
        chain.append(row);
    }
    chain << m_tryAgain << m_showMore << m_newChat << m_settings;
    // setTabOrder() links two neighbours at a time, so the loop stops one short of the end: a
    // chain of 6 widgets takes 5 calls.
    for (qsizetype index = 0; index + 1 < chain.size(); ++index) {
        setTabOrder(chain.at(index), chain.at(index + 1));
    }
}

// Only asks the host; the overlay neither hides nor deletes itself. By the host's contract it may
// be destroyed once control is back in the event loop, so callers can still return through its
// methods.
void ChatSearchOverlay::close() {
    m_host.closeSearch();
}

// Handles the keys that work wherever the focus is within the panel. The field's filter and the
// overlay's keyPressEvent() both come here, and the result says whether the key was used up.
bool ChatSearchOverlay::handleKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (event->matches(QKeySequence::New)) {
        m_state->activate(int(m_state->results().size()));
        return true;
    }
    return false;
}

// Qt sends ShortcutOverride before it looks for a matching shortcut, and accepting it makes the
// key arrive as an ordinary key press, which handleKey() then acts on. The keys tested here and
// there must therefore agree: one accepted here but not handled there would lose its shortcut and
// do nothing in return.
bool ChatSearchOverlay::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The panel's own keys win over the window's shortcuts while it shows.
        if (key->key() == Qt::Key_Escape || key->matches(QKeySequence::New)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool ChatSearchOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        // The event is not consumed: control falls through to the base filter, so the parent still
        // handles its own resize.
        setGeometry(parentWidget()->rect());
    }
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            // Returning true keeps the arrow from the line edit, so the selection moves while the
            // focus and the text cursor stay in the field.
            m_state->move(1);
            return true;
        case Qt::Key_Up:
            m_state->move(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_state->activate(m_state->selected());
            return true;
        default:
            // A key that handleKey() declines gives false and goes on to the line edit, which is
            // how typing reaches the query.
            return handleKey(key);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatSearchOverlay::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) {
        QWidget::keyPressEvent(event);
    }
}

void ChatSearchOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}

void ChatSearchOverlay::paintEvent(QPaintEvent*) {
    // The alpha is int(0.14 * 255) = 35, a light veil of black through which the window stays
    // visible.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, int(0.14 * 255)));
}

void ChatSearchOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown again after being hidden; the flag keeps such a show from starting the
    // state a second time or moving the focus.
    if (m_started) {
        return;
    }
    m_started = true;
    // The field gets the focus 100 milliseconds after the show, not within it. The timer is kept
    // in a member because the returned object would otherwise be destroyed at the end of this
    // statement.
    m_focusWait =
        m_timers.singleShot(focusDelayMilliseconds, [this] { m_field->setFocus(Qt::OtherFocusReason); });
    m_state->start();
}

} // namespace tolm
