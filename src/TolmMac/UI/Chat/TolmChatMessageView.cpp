/*
 * Builds and measures the widgets for one chat message, and keeps them in step as the message
 * changes. A user message has no layout: placeUser computes the geometry both for measuring and
 * for placing. A reply gets a column with the text body first and a tail widget for what follows
 * it. Updates enter through setMessage, which either hands new text to the existing body or clears
 * everything and builds again, carrying task cards over by id. m_message and m_part must hold the
 * new state before shownText or build runs, since both read them.
 */
#include "TolmMac/UI/Chat/TolmChatMessageView.h"

#include "TolmMac/UI/Chat/ChatAttachmentStrip.h"
#include "TolmMac/UI/Chat/ChatDocumentView.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/LineLimitedLabel.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace tolm {

namespace {

constexpr int bubbleMaximumWidth = 560;

// The user's text, verbatim, on a rounded fill; a word wider than the bubble breaks anywhere.
class UserBubble final : public ChatDocumentView {
public:
    // The frame margins set here and the font are repeated in naturalWidth, so a change to one
    // needs the same change in the other; otherwise short text wraps early or leaves the bubble
    // too wide.
    explicit UserBubble(const QString& text)
        : m_text(text) {
        setObjectName(QStringLiteral("chatMessage.bubble"));
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::ClickFocus);
        setFont(Fonts::text(15));
        setAccessibleName(text);
        QTextDocument* document = this->document();
        document->setDefaultFont(Fonts::text(15));
        QTextFrameFormat frame = document->rootFrame()->frameFormat();
        frame.setLeftMargin(18);
        frame.setRightMargin(18);
        frame.setTopMargin(12);
        frame.setBottomMargin(12);
        document->rootFrame()->setFrameFormat(frame);
        QTextBlockFormat lines;
        lines.setLineHeight(128, QTextBlockFormat::ProportionalHeight);
        QTextCursor cursor(document);
        // A new document already holds one empty block, so the first paragraph takes its line
        // height here and later ones through insertBlock. The text "a\n\nb" gives three blocks,
        // the middle one empty.
        cursor.setBlockFormat(lines);
        // Inserted as text, so nothing the user typed is read as markup.
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        for (qsizetype index = 0; index < paragraphs.size(); ++index) {
            if (index > 0) {
                cursor.insertBlock(lines);
            }
            cursor.insertText(paragraphs.at(index));
        }
        // The colours are read from Theme inside the lambda, so each run picks up the current
        // ones. The explicit viewport update is for the rounded fill, which paintEvent takes from
        // Theme and not from the palette.
        Theme::bind(this, [this] {
            QPalette colors = palette();
            colors.setColor(QPalette::Text, Theme::ink());
            colors.setColor(QPalette::Highlight, Theme::selection());
            colors.setColor(QPalette::HighlightedText, Theme::ink());
            setPalette(colors);
            viewport()->update();
        });
    }

    // As wide as its longest line, up to the width given.
    int naturalWidth() const {
        const QFontMetrics metrics(Fonts::text(15));
        int widest = 0;
        for (const QString& line : m_text.split(QLatin1Char('\n'))) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        // Left margin, right margin and 2 pixels of slack: a longest line of 100 pixels asks for a
        // width of 138. Empty text gives 38.
        return widest + 18 + 18 + 2;
    }

protected:
    // The fill goes down first so that the text lands on top of it. The inner scope ends this
    // painter before the base class paints, because a paint device takes only one active painter
    // at a time.
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(viewport());
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(viewport()->rect()), 20, 20);
            painter.fillPath(shape, Theme::hover());
        }
        ChatDocumentView::paintEvent(event);
    }

private:
    QString m_text;
};

// A link to a web source a reply cites: an arrow and the source's title, at most two lines.
class SourceLink final : public QAbstractButton {
public:
    SourceLink(const QUrl& url, const QString& title)
        : m_url(url) {
        setObjectName(QStringLiteral("chatMessage.source"));
        setProperty("url", url);
        // The label may cut the title at two lines; the accessible name keeps it whole.
        setAccessibleName(title);
        setPlainToolTip(this, url.toDisplayString());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(5);
        m_label = new LineLimitedLabel(title, 12, Theme::Name::accent, 2);
        // Without this the label would take the mouse events over it, and a click on the title
        // would not reach the button.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Leaves room for the arrow, which is no widget: paintEvent draws it from x 2 to x 13.
        row->addSpacing(13);
        row->addWidget(m_label, 1);
        connect(this, &QAbstractButton::clicked, this, [this] { QDesktopServices::openUrl(m_url); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcons::paint(painter, QStringLiteral("arrow.up.right"), QRectF(2, 4, 11, 11), Theme::accent());
        if (hasFocus()) {
            FocusRing::paint(painter, QRectF(rect()), 4);
        }
    }
    // Makes Return and Enter follow the link through the same clicked signal as the mouse; other
    // keys keep the base button's handling.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    QUrl m_url;
    LineLimitedLabel* m_label;
};

// A small symbol followed by a line of secondary text.
QWidget* notice(const QString& symbol, const QString& text, const QString& name) {
    auto* holder = new QWidget;
    holder->setObjectName(name);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (!symbol.isEmpty()) {
        auto* icon = new QLabel;
        icon->setFixedSize(14, 14);
        // The image is made for the icon's device pixel ratio at the time the lambda runs. The
        // symbol is captured by value because the lambda outlives this call.
        Theme::bind(icon, [icon, symbol] {
            icon->setPixmap(QPixmap::fromImage(
                SymbolIcons::image(symbol, Theme::secondary(), QSizeF(13, 13), icon->devicePixelRatioF())));
        });
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    auto* label = new ThemedLabel(text, 12, Theme::Name::secondary);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return holder;
}

} // namespace

// The default part runs from 0 to the end and is the last, so the view shows the whole message
// with everything after its text.
TolmChatMessageView::TolmChatMessageView(const TolmChatMessage& message, TaskCardFactory taskCards,
                                         QWidget* parent)
    : TolmChatMessageView(message, std::move(taskCards), parent, TextPart()) {}

TolmChatMessageView::TolmChatMessageView(const TolmChatMessage& message, TaskCardFactory taskCards,
                                         QWidget* parent, TextPart part)
    : QWidget(parent)
    , m_message(message)
    , m_part(part)
    , m_taskCards(std::move(taskCards)) {
    setObjectName(QStringLiteral("chatMessage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    build();
}

// A message without a status compares unequal to all three values and so counts as not
// interrupted.
bool TolmChatMessageView::interrupted(const std::optional<TolmChatStatus>& status) {
    return status == TolmChatStatus::interrupted || status == TolmChatStatus::failed ||
           status == TolmChatStatus::error;
}

// An empty title is treated like a missing one, and an address without a host falls through to the
// fixed word.
QString TolmChatMessageView::sourceTitle(const TolmChatSource& source) {
    if (source.title && !source.title->isEmpty()) {
        return *source.title;
    }
    const std::optional<QUrl> url = source.safeURL();
    if (url && !url->host().isEmpty()) {
        return url->host();
    }
    return QStringLiteral("Source");
}

void TolmChatMessageView::clear() {
    // The layout goes first, since a widget can't be given a new one while the old is installed.
    // Deleting it leaves the widgets it arranged alive; the loop below removes those, and their
    // own children go with them.
    delete m_column;
    m_column = nullptr;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    // Reset one by one because build sets only the pointers the new message needs; the rest would
    // otherwise dangle. Cards still inside the tail were deleted with it, so a caller that wants
    // to keep them must detach them beforehand.
    m_body = nullptr;
    m_bubble = nullptr;
    m_strip = nullptr;
    m_copy = nullptr;
    m_tail = nullptr;
    m_cards.clear();
}

void TolmChatMessageView::build(QHash<QString, QWidget*>* reusableCards) {
    if (isUser(m_message)) {
        buildUser();
        return;
    }
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Whoever places the view decides its size; the layout only measures and fills it.
    m_column->setSizeConstraint(QLayout::SetNoConstraint);
    buildReply(reusableCards);
}

void TolmChatMessageView::buildUser() {
    setProperty("layout", QStringLiteral("user"));
    const TolmChatMessage::Content& content = m_message.content;
    if (!content.attachments.isEmpty()) {
        m_strip = new ChatAttachmentStrip(content.attachments, ChatAttachmentRemoval::hidden, this);
        // A child added to a parent that is already on screen stays hidden until it is shown,
        // which matters when setMessage rebuilds a visible view.
        m_strip->show();
    }
    if (!content.text.isEmpty()) {
        m_bubble = new UserBubble(content.text);
        m_bubble->setParent(this);
        m_bubble->show();
    }
    placeUser(width(), true);
}

int TolmChatMessageView::placeUser(int width, bool place) const {
    // Keeps at least 64 pixels free on the left and caps the content at 560, but doesn't go below
    // 40: a width of 800 gives 560, 400 gives 336, and 90 gives 40 instead of 26.
    const int room = std::max(40, std::min(bubbleMaximumWidth, width - 64));
    int y = 0;
    if (m_strip) {
        const int stripWidth = std::min(room, m_strip->sizeHint().width());
        const int height = m_strip->sizeHint().height();
        if (place) {
            m_strip->setGeometry(width - stripWidth, y, stripWidth, height);
        }
        // The gap of 10 is added only when a bubble follows, so files sent without text leave no
        // empty strip below them.
        y += height + (m_bubble ? 10 : 0);
    }
    if (m_bubble) {
        // The cast relies on buildUser being the only place that sets m_bubble, and on it storing
        // a UserBubble. Text narrower than the room shrinks the bubble; wider text wraps at the
        // room's width.
        const int bubbleWidth = std::min(room, static_cast<UserBubble*>(m_bubble)->naturalWidth());
        const int height = m_bubble->heightForWidth(bubbleWidth);
        if (place) {
            m_bubble->setGeometry(width - bubbleWidth, y, bubbleWidth, height);
        }
        y += height;
    }
    return y;
}

// Measures for a width the view need not have yet. The user branch makes the same calculation as
// the real placement but moves nothing, so the height reported and the height used agree.
int TolmChatMessageView::heightForWidth(int width) const {
    if (isUser(m_message)) {
        return placeUser(width, false);
    }
    QLayout* column = layout();
    if (!column) {
        return 0;
    }
    return std::max(0, column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                   : column->totalSizeHint().height());
}

QSize TolmChatMessageView::sizeHint() const {
    // Until the widget has been given a size, its width is only Qt's default and says nothing
    // about the page, so 560 is assumed.
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : 560;
    return {width, heightForWidth(width)};
}

void TolmChatMessageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A reply's column follows the new size by itself; the user's strip and bubble have no layout
    // and must be moved here.
    if (isUser(m_message)) {
        placeUser(width(), true);
    }
}

QString TolmChatMessageView::shownText() const {
    const QString text = m_message.content.displayText();
    if (m_part.from == 0 && m_part.to < 0) {
        return text;
    }
    // The second argument of mid is a length, not an end: a part from 100 to 250 takes 150
    // characters, and a negative end takes the rest.
    return m_part.to < 0 ? text.mid(m_part.from) : text.mid(m_part.from, m_part.to - m_part.from);
}

void TolmChatMessageView::buildReply(QHash<QString, QWidget*>* reusableCards) {
    setProperty("layout", QStringLiteral("reply"));
    m_column->setSpacing(16);
    const TolmChatMessage::Content& content = m_message.content;
    // The whole text decides below whether there is anything to copy, while the body gets only
    // this view's part.
    const QString text = content.displayText();
    const QString shown = shownText();
    if (!shown.isEmpty()) {
        m_body = new ChatMessageBody(shown, this);
        m_column->addWidget(m_body);
        // Shown now, so that a view made again while on screen is measured with its text.
        m_body->show();
    }
    if (!m_part.last) {
        return;
    }
    m_tail = new QWidget(this);
    m_tail->setObjectName(QStringLiteral("chatMessage.tail"));
    auto* tail = new QVBoxLayout(m_tail);
    tail->setContentsMargins(0, 0, 0, 0);
    tail->setSpacing(16);
    if (m_taskCards) {
        for (const TolmComputerTaskReference& reference : content.tasks()) {
            // Taking the card removes it from the hash, so what remains there after the build is
            // exactly what no task used and setMessage can delete.
            QWidget* card = reusableCards ? reusableCards->take(reference.id()) : nullptr;
            if (!card) {
                card = m_taskCards(reference);
            }
            // The factory may return null, and that task then gets no card. A reused card was
            // hidden when it lost its parent, hence the explicit show.
            if (card) {
                tail->addWidget(card);
                card->setVisible(true);
                m_cards.insert(reference.id(), card);
            }
        }
    }
    if (!content.attachments.isEmpty()) {
        tail->addWidget(new ChatAttachmentStrip(content.attachments), 0, Qt::AlignLeft);
    }
    for (const TolmChatSource& source : content.sources) {
        if (const std::optional<QUrl> url = source.safeURL()) {
            tail->addWidget(new SourceLink(*url, sourceTitle(source)), 0, Qt::AlignLeft);
        }
    }
    if (content.phoneDetails) {
        tail->addWidget(
            notice(QStringLiteral("iphone"),
                   tr("Open this chat on your phone to view its cards or complete requested actions."),
                   QStringLiteral("chatMessage.phoneOnly")));
    }
    if (interrupted(m_message.status)) {
        tail->addWidget(notice({}, tr("Reply interrupted"), QStringLiteral("chatMessage.interrupted")));
    }
    // The control appears once the reply no longer streams. setMessage rebuilds on a change of
    // status, which is how it comes into view at the end.
    if (!text.isEmpty() && m_message.status != TolmChatStatus::streaming) {
        m_copy = new ChatIconButton(QStringLiteral("square.on.square"), 12, Theme::Name::secondary,
                                    QSize(24, 24), tr("Copy reply"));
        m_copy->setObjectName(QStringLiteral("chatMessage.copy"));
        m_copy->setToolTip(tr("Copy reply"));
        // Reads m_message at the moment of the click, so text that arrived later without a rebuild
        // is copied too, and the whole message even when the view shows only its last part.
        connect(m_copy, &QAbstractButton::clicked, this, [this] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(m_message.content.text);
        });
        tail->addWidget(m_copy, 0, Qt::AlignLeft);
    }
    // An empty tail is hidden so that the column doesn't add its spacing of 16 below the text.
    m_tail->setVisible(tail->count() > 0);
    m_column->addWidget(m_tail);
}

void TolmChatMessageView::setMessage(const TolmChatMessage& message) {
    setMessage(message, TextPart());
}

void TolmChatMessageView::setMessage(const TolmChatMessage& message, TextPart part) {
    if (message == m_message && part == m_part) {
        return;
    }
    // The new state is stored before anything is compared, because shownText and build read the
    // members; the old state is kept only to judge what changed.
    const TolmChatMessage previous = std::exchange(m_message, message);
    const TextPart previousPart = std::exchange(m_part, part);
    const TolmChatMessage::Content& before = previous.content;
    const TolmChatMessage::Content& after = message.content;
    const bool replies = !isUser(previous) && !isUser(message) && previousPart.last == part.last;
    // A part before the last shows text alone, so only its text matters.
    const bool sameReplyShape =
        replies &&
        (!part.last || (previous.status == message.status && before.sources == after.sources &&
                        before.attachments == after.attachments &&
                        before.phoneDetails == after.phoneDetails && before.toolCalls == after.toolCalls));
    // The cheap path keeps the body and the tail and changes only the text. It needs a body to
    // exist and text to show: a first piece of text, or text that became empty, goes through the
    // full rebuild below.
    if (sameReplyShape && m_body) {
        const QString text = shownText();
        if (!text.isEmpty()) {
            m_body->setText(text);
            updateGeometry();
            return;
        }
    }
    // Cards are detached before clear, which would delete them with the tail. If tasks A and B had
    // cards and the new message refers to B and C, B's card moves over, C's is made and A's is
    // deleted at the end. A user message or a part before the last takes none, so all of them are
    // deleted.
    QHash<QString, QWidget*> cards = m_cards;
    for (QWidget* card : cards) {
        card->setParent(nullptr);
    }
    clear();
    build(&cards);
    qDeleteAll(cards);
    updateGeometry();
}

} // namespace tolm
