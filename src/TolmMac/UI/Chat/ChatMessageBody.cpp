/*
 * Turns a message's text into a column of blocks and keeps their views, documents and measures in
 * step as the text changes. setText() splits the text, showBlocks() matches the result against the
 * shown blocks, arrange() gives each block a top and a height, and placeViews() moves the views
 * there. In a text of many blocks, painting draws those without a view and queues showNear(),
 * which makes and deletes views around the visible part. Measures are cached for the body and for
 * each block, so a change to a block's content must reset both widths to -1.
 */
#include "TolmMac/UI/Chat/ChatMessageBody.h"

#include "TolmMac/UI/Chat/ChatCodeBlock.h"
#include "TolmMac/UI/Chat/ChatCodeStyle.h"
#include "TolmMac/UI/Chat/ChatProseDocument.h"
#include "TolmMac/UI/Chat/ChatProseText.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tolm {

namespace {

constexpr int blockSpacing = 18;
constexpr int unplacedWidth = 560;
constexpr int proseMinimumWidth = 40;
constexpr int codeMinimumWidth = 2 * ChatCodeStyle::padding + 40;
// How far beyond the visible part views are made, and how far they are kept, in visible heights.
constexpr int nearScreens = 1;
constexpr int keptScreens = 3;

// The widgets of a view that can take focus, in the order they were made.
QList<QWidget*> focusTakers(QWidget* view) {
    // Covers the view itself and its descendants at any depth; a block without a view gives an
    // empty list.
    QList<QWidget*> takers;
    if (!view) {
        return takers;
    }
    if (view->focusPolicy() != Qt::NoFocus) {
        takers.append(view);
    }
    for (QWidget* child : view->findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus) {
            takers.append(child);
        }
    }
    return takers;
}

} // namespace

ChatMessageBody::ChatMessageBody(const QString& text, QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Documents are rewritten here, so both levels of cached measure are dropped.
    // QWidget::update() is named in full because this class's own update() hides it.
    Theme::bind(this, [this] {
        for (Shown& shown : m_shown) {
            if (shown.prose) {
                shown.prose->rewriteAll();
            }
            shown.measuredWidth = -1;
        }
        m_measuredWidth = -1;
        updateGeometry();
        QWidget::update();
    });
    setText(text);
}

ChatMessageBody::~ChatMessageBody() = default;

void ChatMessageBody::setText(const QString& text) {
    // An unchanged text is skipped, except an empty one on a body with no blocks, so that the
    // constructor's call still runs for an empty text.
    if (text == m_text && !(text.isEmpty() && m_shown.isEmpty())) {
        return;
    }
    // A streamed reply only grows: what lies before its last closed code block is split once.
    const bool grows = !m_text.isEmpty() && text.startsWith(m_text);
    m_text = text;
    // With 3 settled blocks, a growing text is split from m_settled on and the result replaces the
    // shown blocks from index 3. If that tail holds 4 blocks, 2 of them settled, the body ends
    // with 7 blocks and 5 settled. A text that does not extend the old one is split from the
    // start.
    const MessageBlock::Tail tail = MessageBlock::splitFrom(m_text, grows ? m_settled : 0);
    const qsizetype first = grows ? m_settledBlocks : 0;
    showBlocks(first, tail.blocks);
    if (QAccessible::isActive()) {
        viewEveryBlock();
    }
    m_settled = tail.settled;
    m_settledBlocks = first + tail.settledBlocks;
    m_measuredWidth = -1;
    // Until the body has been given a size, width() is a default not worth measuring at.
    if (testAttribute(Qt::WA_Resized)) {
        arrange(width());
        placeViews();
    }
    // Whoever measured the body measures it again, now rather than after the next turn of the event loop.
    updateGeometry();
    QWidget::update();
}

// Views made here take the last measured place. In a long text showNear() may delete them again,
// so the list is for immediate use.
QList<QWidget*> ChatMessageBody::blockWidgets() {
    QList<QWidget*> widgets;
    for (qsizetype index = 0; index < m_shown.size(); ++index) {
        QWidget* view = m_shown.at(index).view;
        widgets.append(view ? view : makeView(index));
    }
    return widgets;
}

int ChatMessageBody::blockViewCount() const {
    return int(
        std::count_if(m_shown.cbegin(), m_shown.cend(), [](const Shown& shown) { return shown.view; }));
}

ChatMessageBody::Shown ChatMessageBody::make(const MessageBlock& block) {
    Shown shown;
    shown.block = block;
    if (block.kind == MessageBlock::Kind::code) {
        shown.code = ChatCodeLines::of(block.content);
    }
    return shown;
}

void ChatMessageBody::update(Shown& shown, const MessageBlock& block) {
    if (block.kind == MessageBlock::Kind::code) {
        // Refers to the stored content, so the stored block may be replaced only at the end of
        // this function. When "a" grows to "ab", grow() receives the full text and the added "b".
        const QString& before = shown.block.content;
        if (!before.isEmpty() && block.content.startsWith(before)) {
            shown.code.grow(block.content, block.content.mid(before.size()));
        } else {
            shown.code = ChatCodeLines::of(block.content);
        }
        if (shown.view) {
            static_cast<ChatCodeBlock*>(shown.view.data())->setCode(block.content);
        }
    } else if (shown.prose && shown.prose->setProse(block.content) && shown.view) {
        static_cast<ChatProseText*>(shown.view.data())->proseChanged();
    }
    shown.block = block;
    shown.measuredWidth = -1;
}

// The view goes first because it was built on the document. Its QPointer clears itself, while the
// plain document pointer is cleared by hand.
void ChatMessageBody::release(Shown& shown) {
    delete shown.view.data();
    delete shown.prose;
    shown.prose = nullptr;
}

ChatProseDocument* ChatMessageBody::document(Shown& shown) {
    if (!shown.prose) {
        shown.prose = new ChatProseDocument(this);
        shown.prose->setProse(shown.block.content);
    }
    return shown.prose;
}

void ChatMessageBody::dropDocument(Shown& shown) {
    // The last block is told by its address, so the argument must be the element in m_shown and
    // not a copy.
    if (shown.view || &shown == &m_shown.last()) {
        return;
    }
    delete shown.prose;
    shown.prose = nullptr;
}

QWidget* ChatMessageBody::makeView(qsizetype index) {
    Shown& shown = m_shown[index];
    if (shown.block.kind == MessageBlock::Kind::code) {
        auto* code = new ChatCodeBlock(shown.block.language, shown.block.content, this);
        // Its code view is made when it is first painted, and takes its place in the chain then.
        connect(code, &ChatCodeBlock::codeViewMade, this, [this, code] {
            const auto found = std::find_if(m_shown.cbegin(), m_shown.cend(),
                                            [code](const Shown& each) { return each.view == code; });
            if (found != m_shown.cend()) {
                joinFocusChain(found - m_shown.cbegin());
            }
        });
        shown.view = code;
    } else {
        // A view made before its document is written lays the text out only once it is measured.
        const bool written = shown.prose != nullptr;
        if (!written) {
            shown.prose = new ChatProseDocument(this);
        }
        shown.view = new ChatProseText(shown.prose, this);
        if (!written && shown.prose->setProse(shown.block.content)) {
            static_cast<ChatProseText*>(shown.view.data())->proseChanged();
        }
    }
    // Placed before it is shown, so that it is never sized to a guess of its own and laid out at that width.
    shown.view->setGeometry(0, shown.top, testAttribute(Qt::WA_Resized) ? width() : 0, shown.height);
    shown.view->show();
    joinFocusChain(index);
    return shown.view;
}

void ChatMessageBody::viewEveryBlock() {
    for (qsizetype index = 0; index < m_shown.size(); ++index) {
        QWidget* view = m_shown.at(index).view;
        if (auto* code = qobject_cast<ChatCodeBlock*>(view ? view : makeView(index))) {
            code->codeView();
        }
    }
}

void ChatMessageBody::joinFocusChain(qsizetype index) {
    const QList<QWidget*> own = focusTakers(m_shown.at(index).view);
    if (own.isEmpty()) {
        return;
    }
    QWidget* previous = nullptr;
    // With views for blocks 2 and 6, a new view for block 4 follows the last focus taker of block
    // 2. If no earlier view takes focus, the search turns to block 6.
    for (qsizetype before = index - 1; before >= 0 && !previous; --before) {
        const QList<QWidget*> takers = focusTakers(m_shown.at(before).view);
        previous = takers.isEmpty() ? nullptr : takers.last();
    }
    if (!previous) {
        QWidget* next = nullptr;
        for (qsizetype after = index + 1; after < m_shown.size() && !next; ++after) {
            const QList<QWidget*> takers = focusTakers(m_shown.at(after).view);
            next = takers.isEmpty() ? nullptr : takers.first();
        }
        if (!next) {
            return;
        }
        // The widget Tab reaches just before the next view is the one this view follows.
        previous = next->previousInFocusChain();
        // The chain is a ring, so arriving back at the start means no other widget takes focus,
        // and the order is left alone. The view's own widgets are skipped because they may already
        // stand there.
        while (previous != next && (previous->focusPolicy() == Qt::NoFocus || own.contains(previous))) {
            previous = previous->previousInFocusChain();
        }
        if (previous == next) {
            return;
        }
    }
    for (QWidget* widget : own) {
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void ChatMessageBody::showBlocks(qsizetype first, const QList<MessageBlock>& blocks) {
    // Counted over the whole text: one of 16 blocks gives its new blocks views now, while one of
    // 17 leaves them to painting and showNear().
    const bool viewEach = first + blocks.size() <= blocksAlwaysShown;
    for (qsizetype offset = 0; offset < blocks.size(); ++offset) {
        const qsizetype index = first + offset;
        const MessageBlock& block = blocks.at(offset);
        if (index < m_shown.size()) {
            Shown& shown = m_shown[index];
            if (shown.block == block) {
                continue;
            }
            // An update in place hands the view new content alone, and a code view takes its
            // language when it is built, so a changed language needs a new view.
            if (shown.block.kind == block.kind && shown.block.language == block.language) {
                update(shown, block);
                continue;
            }
            // Released before the entry is overwritten, or the pointers to its view and document
            // would be lost.
            release(shown);
            shown = make(block);
        } else {
            m_shown.append(make(block));
        }
        if (viewEach) {
            makeView(index);
        }
    }
    while (m_shown.size() > first + blocks.size()) {
        release(m_shown.last());
        m_shown.removeLast();
    }
}

// Measuring is reached from const size hints, hence the casts. A trial width overwrites tops and
// heights but leaves the views where they are; they move here when the width is the body's own.
void ChatMessageBody::arrange(int width) const {
    if (width == m_measuredWidth) {
        return;
    }
    auto& shownBlocks = const_cast<QList<Shown>&>(m_shown);
    int top = 0;
    auto* body = const_cast<ChatMessageBody*>(this);
    for (Shown& shown : shownBlocks) {
        if (shown.view) {
            shown.height = shown.view->heightForWidth(width);
            shown.measuredWidth = width;
        } else if (shown.block.kind != MessageBlock::Kind::code) {
            // Prose without a view keeps its height while the width stays the same, so a change to
            // one block does not lay out the whole text again.
            if (shown.measuredWidth != width) {
                ChatProseDocument* prose = body->document(shown);
                if (prose->textWidth() != width) {
                    prose->setTextWidth(width);
                }
                shown.height = int(std::ceil(prose->size().height()));
                shown.measuredWidth = width;
                // Called once the height is stored, since it may delete the document.
                body->dropDocument(shown);
            }
        } else {
            shown.height = shown.code.blockHeight(width, shown.block.language.has_value());
        }
        shown.top = top;
        top += shown.height + blockSpacing;
    }
    m_measuredWidth = width;
    // Heights of 40, 60 and 30 give tops of 0, 58 and 136 and leave top at 184; taking off the
    // spacing after the last block gives 166.
    m_measuredHeight = m_shown.isEmpty() ? 0 : top - blockSpacing;
    if (width == this->width()) {
        const_cast<ChatMessageBody*>(this)->placeViews();
    }
}

int ChatMessageBody::heightForWidth(int width) const {
    arrange(width);
    return m_measuredHeight;
}

QSize ChatMessageBody::sizeHint() const {
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : unplacedWidth;
    return {width, heightForWidth(width)};
}

QSize ChatMessageBody::minimumSizeHint() const {
    const bool hasCode = std::any_of(m_shown.cbegin(), m_shown.cend(), [](const Shown& shown) {
        return shown.block.kind == MessageBlock::Kind::code;
    });
    return {hasCode ? codeMinimumWidth : proseMinimumWidth, sizeHint().height()};
}

void ChatMessageBody::placeViews() {
    for (Shown& shown : m_shown) {
        if (shown.view) {
            shown.view->setGeometry(0, shown.top, width(), shown.height);
        }
    }
}

bool ChatMessageBody::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // A view's text changed its height: measure again and tell the layout around.
        m_measuredWidth = -1;
        updateGeometry();
        if (testAttribute(Qt::WA_Resized)) {
            // With the body's width reset, blocks with views are measured again, while prose
            // without one keeps its own measure.
            arrange(width());
        }
        return true;
    }
    return QWidget::event(event);
}

void ChatMessageBody::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width());
    // Needed even after arrange(): if a layout already asked for the height at this width,
    // arrange() returns at once, and the views still have their old geometry.
    placeViews();
    if (m_measuredHeight != height()) {
        // Its hints follow its width: a layout that placed it by them asks again.
        updateGeometry();
    }
}

QRect ChatMessageBody::visibleArea() const {
    QRect area = visibleRegion().boundingRect();
    // A body that is a window of its own, or taller than its window, is seen only as far as its screen.
    if (const QScreen* screen = window()->screen()) {
        // The screen is brought into the body's coordinates: for a body whose top left lies at
        // (100, -2000) on a 1440 by 900 screen at the origin, the seen part starts at (-100,
        // 2000).
        const QRect seen = screen->geometry();
        area &= QRect(mapFromGlobal(seen.topLeft()), seen.size());
    }
    return area;
}

void ChatMessageBody::showNear(const QRect& visible) {
    if (m_shown.size() <= blocksAlwaysShown) {
        return;
    }
    if (QAccessible::isActive()) {
        viewEveryBlock();
        return;
    }
    if (visible.isEmpty()) {
        return;
    }
    // For a visible part from 1000 to 1600, views are made between 400 and 2200 and let go outside
    // -800 to 3400. The gap between the two ranges keeps small scrolls from making and deleting
    // the same view. The floor of 200 widens the reach when just a sliver is visible.
    const int reach = std::max(visible.height(), 200);
    const QRect near = visible.adjusted(0, -nearScreens * reach, 0, nearScreens * reach);
    const QRect kept = visible.adjusted(0, -keptScreens * reach, 0, keptScreens * reach);
    const QWidget* focused = QApplication::focusWidget();
    for (qsizetype index = 0; index < m_shown.size(); ++index) {
        Shown& shown = m_shown[index];
        const QRect place(0, shown.top, width(), shown.height);
        if (!shown.view && place.intersects(near)) {
            makeView(index);
        } else if (shown.view && !place.intersects(kept) && !shown.view->isAncestorOf(focused) &&
                   shown.view != focused) {
            // A view that holds the focus is kept wherever it lies, as deleting it would lose the
            // focus. The entry keeps its top and height, so the column does not shift.
            delete shown.view.data();
            dropDocument(shown);
        } else if (!shown.view && !place.intersects(near)) {
            dropDocument(shown);
        }
    }
}

void ChatMessageBody::paintEvent(QPaintEvent* event) {
    if (m_shown.size() <= blocksAlwaysShown) {
        return;
    }
    // Blocks seen before their views exist are drawn here once; their views are made after this paint.
    QPainter painter(this);
    const QRect exposed = event->rect();
    bool missing = false;
    for (Shown& shown : m_shown) {
        const QRect place(0, shown.top, width(), shown.height);
        if (shown.view || !place.intersects(exposed)) {
            continue;
        }
        missing = true;
        painter.save();
        painter.translate(0, shown.top);
        // The exposed part in the block's own coordinates: for a block at 80 and exposed rows 100
        // to 300, this is 20 to 220.
        const QRectF area = QRectF(exposed.intersected(place)).translated(0, -shown.top);
        if (shown.block.kind != MessageBlock::Kind::code) {
            ChatProseDocument* prose = document(shown);
            if (prose->textWidth() != width()) {
                prose->setTextWidth(width());
            }
            prose->paintQuoteBars(painter, area);
            prose->drawContents(&painter, area);
        } else {
            // Code without a view is drawn as an empty panel of the measured height; its text
            // appears with the view.
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath panel;
            panel.addRoundedRect(QRectF(0, 0, width(), shown.height), ChatCodeStyle::cornerRadius,
                                 ChatCodeStyle::cornerRadius);
            painter.fillPath(panel, Theme::sunken());
        }
        painter.restore();
    }
    // Views are made and deleted after painting, by one queued call however many paints come
    // before it. It is queued even when nothing is missing, as long as some view exists, so that
    // scrolling also lets go of far views. The visible area is read when the call runs, and Qt
    // drops the call if the body is destroyed first.
    if (!m_showPending && (missing || blockViewCount() > 0)) {
        m_showPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_showPending = false;
                showNear(visibleArea());
            },
            Qt::QueuedConnection);
    }
}

} // namespace tolm
