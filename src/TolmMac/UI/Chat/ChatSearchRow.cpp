/*
 * Draws one line of the search panel as a button: a symbol at the left, an optional mark and
 * trailing text at the right, and between them the title, with an excerpt below it if there is
 * one. The highlight is separate from keyboard focus and is set from outside, because the arrow
 * keys move it while the focus stays in the search field. Screen readers learn of it through an
 * accessible object of its own, whose factory the first constructed row installs.
 */
#include "TolmMac/UI/Chat/ChatSearchRow.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {

constexpr double horizontalPadding = 10;
constexpr double symbolFrame = 18;
constexpr double spacing = 10;

// Screen readers hear which row is highlighted as its selected state.
class RowAccessible final : public QAccessibleWidget {
public:
    explicit RowAccessible(ChatSearchRow* row)
        : QAccessibleWidget(row, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State current = QAccessibleWidget::state();
        const auto* row = static_cast<const ChatSearchRow*>(widget());
        current.selectable = true;
        current.selected = row->highlighted();
        return current;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            // Goes through click(), so the action has the same effect as a mouse click and does
            // nothing on a disabled row.
            static_cast<ChatSearchRow*>(widget())->click();
        }
    }
};

QAccessibleInterface* rowAccessible(const QString& className, QObject* object) {
    // The cast below relies on this name, which must equal the class's full name in Qt's
    // meta-object; renaming the class or its namespace means changing the string too. For other
    // objects the null result leaves the choice to other factories.
    if (className == QLatin1String("tolm::ChatSearchRow") && object && object->isWidgetType()) {
        return new RowAccessible(static_cast<ChatSearchRow*>(object));
    }
    return nullptr;
}

void installAccessibility() {
    // The initializer of a local static runs once, so a list of many rows still installs a single
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(rowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

ChatSearchRow::ChatSearchRow(Content content, QWidget* parent)
    : HoverRow(parent)
    , m_content(std::move(content)) {
    installAccessibility();
    setObjectName(QStringLiteral("chatSearch.row"));
    setText(m_content.title);
    // A chat's title is the user's own text: an "&" in it makes no Alt shortcut.
    setShortcut(QKeySequence());
    setAccessibleName(m_content.title);
    // An excerpt takes precedence over a shortcut hint, and a trailing text that is not a hint
    // gets no description.
    if (!m_content.excerpt.isEmpty()) {
        setAccessibleDescription(m_content.excerpt);
    } else if (m_content.trailingIsHint) {
        setAccessibleDescription(m_content.trailing);
    }
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_content.height);
    Theme::bind(this, [this] { update(); });
}

void ChatSearchRow::setHighlighted(bool highlighted) {
    // The overlay calls this on its rows whenever the selection or listing changes, so without the
    // check unchanged rows would repaint and be announced again.
    if (m_highlighted == highlighted) {
        return;
    }
    m_highlighted = highlighted;
    update();
    QAccessible::State changed;
    // In this event a set bit means that the state changed, not that it is now on; the new value
    // is read from RowAccessible::state(). That is why it is true for a lost highlight as well,
    // and why m_highlighted is set first.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QSize ChatSearchRow::sizeHint() const {
    return QSize(300, m_content.height);
}

void ChatSearchRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 8, 8);
    if (m_highlighted || isDown()) {
        painter.fillPath(shape, Theme::selection());
    } else if (hovered() && isEnabled()) {
        painter.fillPath(shape, Theme::hover());
    }
    // Set after the background is filled, so a disabled row fades its contents but not its
    // highlight.
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);

    double x = horizontalPadding;
    double right = bounds.width() - horizontalPadding;
    const double middle = bounds.center().y();
    const double symbolSize = m_content.trailingIsHint ? 15 : 14;
    // Centres the symbol in its 18-point frame so that both sizes share an axis: a 14-point one
    // starts at 10 + 2 = 12. The title then begins at 10 + 18 + 10 = 38.
    const QRectF symbol(x + (symbolFrame - symbolSize) / 2, middle - symbolSize / 2, symbolSize, symbolSize);
    SymbolIcons::paint(painter, m_content.symbol, symbol, Theme::secondary());
    x += symbolFrame + spacing;

    // Items at the right edge take their width plus the spacing off `right`, and the title gets
    // what is left. In a highlighted row 300 points wide without trailing text, `right` goes from
    // 290 to 268, which leaves 268 - 38 = 230 for the title.
    if (m_highlighted && !m_content.trailingIsHint) {
        const QRectF mark(right - 12, middle - 6, 12, 12);
        SymbolIcons::paint(painter, QStringLiteral("return"), mark, Theme::secondary());
        right -= 12 + spacing;
    }
    if (!m_content.trailing.isEmpty()) {
        const QFont font = Fonts::text(m_content.trailingIsHint ? 11 : 12);
        painter.setFont(font);
        painter.setPen(m_content.trailingIsHint ? Theme::secondary() : Theme::tertiary());
        const double width = QFontMetricsF(font).horizontalAdvance(m_content.trailing);
        painter.drawText(QRectF(right - width, bounds.top(), width + 1, bounds.height()),
                         Qt::AlignRight | Qt::AlignVCenter, m_content.trailing);
        right -= width + spacing;
    }

    const QFont titleFont = Fonts::text(14);
    const QFontMetricsF titleMetrics(titleFont);
    // In a very narrow row the right-hand items can pass the title's start; the width then stays
    // at 0 instead of turning negative.
    const double textWidth = std::max(0.0, right - x);
    const QString title = titleMetrics.elidedText(m_content.title, Qt::ElideRight, textWidth);
    painter.setFont(titleFont);
    painter.setPen(Theme::ink());
    if (m_content.excerpt.isEmpty()) {
        painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, title);
    } else {
        const QFont excerptFont = Fonts::text(12);
        const QFontMetricsF excerptMetrics(excerptFont);
        // Title, a gap of 4 and the excerpt are centred as one block: line heights of 17 and 15
        // would make 36, so in a 51-point row the title starts at 25.5 - 18 = 7.5.
        const double block = titleMetrics.height() + 4 + excerptMetrics.height();
        const double top = middle - block / 2;
        painter.drawText(QRectF(x, top, textWidth + 1, titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.setFont(excerptFont);
        painter.setPen(Theme::secondary());
        // One line: line breaks of the excerpt read as spaces.
        QString excerpt = m_content.excerpt;
        excerpt.replace(u'\n', u' ').replace(u'\r', u' ');
        painter.drawText(QRectF(x, top + titleMetrics.height() + 4, textWidth + 1, excerptMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         excerptMetrics.elidedText(excerpt, Qt::ElideRight, textWidth));
    }
    if (hasFocus()) {
        // Undoes the fading of a disabled row so that the focus ring is drawn at full strength.
        painter.setOpacity(1);
        FocusRing::paint(painter, bounds, 8);
    }
}

void ChatSearchRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
    HoverRow::changeEvent(event);
}

} // namespace tolm
