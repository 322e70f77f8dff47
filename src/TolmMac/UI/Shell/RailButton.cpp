/*
 * Paints one page's button in the rail and reports clicks on it through chosen(). The button does
 * not select itself: m_selected holds what setSelected() was last given, and the Qt check state is
 * kept equal to it. The setters for the badge and the active state return early when nothing
 * changes; otherwise they refresh the texts through describe() and repaint. paintEvent() layers
 * the plate, the glyph, the dot and the badge, in that order.
 */
#include "TolmMac/UI/Shell/RailButton.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/NavigationGlyph.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/TolmMarkGeometry.h"
#include "TolmMac/UI/Shell/RailButtonStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {

constexpr int side = 44;
constexpr double glyphSide = 22;
constexpr double lineWidth = 1.65;

NavigationGlyph::Page glyphPage(AppPage page) {
    switch (page) {
    case AppPage::home:
        return NavigationGlyph::Page::home;
    case AppPage::sessions:
        return NavigationGlyph::Page::sessions;
    case AppPage::projects:
        return NavigationGlyph::Page::projects;
    case AppPage::awake:
        return NavigationGlyph::Page::awake;
    case AppPage::profile:
        return NavigationGlyph::Page::profile;
    case AppPage::settings:
        return NavigationGlyph::Page::settings;
    }
    // A value outside the enum falls back to the home glyph.
    return NavigationGlyph::Page::home;
}

} // namespace

RailButton::RailButton(AppPage page, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_page(page)
    , m_label(label) {
    setObjectName(QStringLiteral("navigation.") + AppPages::rawValue(page));
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT chosen(m_page); });
    // An assistive tool's toggle flips the check without a click: it asks for this page, and the page
    // shown still decides the check.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked == m_selected) {
            return;
        }
        // This emits toggled again, now with checked equal to m_selected, so the nested call
        // returns above and chosen is emitted once.
        setChecked(m_selected);
        Q_EMIT chosen(m_page);
    });
    Theme::bind(this, [this] { update(); });
    // The setters skip unchanged values, so the first tooltip and accessible name have to be set
    // here.
    describe();
}

void RailButton::setSelected(bool selected) {
    if (m_selected == selected) {
        return;
    }
    // Must come before setChecked(): the toggled handler compares against m_selected and would
    // otherwise undo the change and ask for the page.
    m_selected = selected;
    setChecked(selected);
    update();
}

void RailButton::setBadge(int badge) {
    // Negative counts become 0, so going from 0 to -3 counts as no change.
    badge = std::max(badge, 0);
    if (m_badge == badge) {
        return;
    }
    m_badge = badge;
    describe();
    update();
}

void RailButton::setActive(bool active) {
    if (m_active == active) {
        return;
    }
    m_active = active;
    describe();
    update();
}

QString RailButton::badgeText(int badge) {
    if (badge < 1) {
        return {};
    }
    return badge >= 10 ? QStringLiteral("9+") : QString::number(badge);
}

QString RailButton::helpText() const {
    return m_active ? m_label + QStringLiteral(" · On") : m_label;
}

// Gives the exact number where the badge shortens it: 12 is drawn as "9+" but read as "12
// waiting".
QString RailButton::accessibleText() const {
    if (m_badge < 1) {
        return m_label;
    }
    return m_label + QStringLiteral(", ") + QString::number(m_badge) + QStringLiteral(" waiting");
}

void RailButton::describe() {
    setPlainToolTip(this, helpText());
    setAccessibleName(accessibleText());
    // Only the lid-closed page tells whether its feature is on.
    setAccessibleDescription(
        m_page == AppPage::awake ? (m_active ? QStringLiteral("On") : QStringLiteral("Off")) : QString());
}

QSize RailButton::sizeHint() const {
    return QSize(side, side);
}

void RailButton::nextCheckState() {
    // The page shown decides the selection, not the click.
}

void RailButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RailButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, side, side);
    RailButtonStyle::paintPlate(painter, bounds, m_selected || isDown(), m_hovering, hasFocus());
    // Centred on 22, the glyph runs from 11 to 33 in both directions.
    const QRectF glyph(bounds.center().x() - glyphSide / 2, bounds.center().y() - glyphSide / 2, glyphSide,
                       glyphSide);
    paintGlyph(painter, glyph);
    if (m_active) {
        // The dot spans 32 to 36 both ways, 8 in from the right and bottom edges.
        const QRectF dot(side - 8 - 4, side - 8 - 4, 4, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::success());
        painter.drawEllipse(dot);
    }
    paintBadge(painter);
}

void RailButton::paintGlyph(QPainter& painter, const QRectF& area) {
    const QColor color = (m_selected || m_hovering) ? Theme::ink() : Theme::secondary();
    QPainterPath path;
    // The home page uses the Tolm mark, with one path for both states: filled when selected,
    // stroked when not. The other pages have separate solid and outline shapes.
    if (m_page == AppPage::home) {
        path = TolmMarkGeometry::path(area);
        path.setFillRule(Qt::WindingFill);
    } else if (m_selected) {
        path = NavigationGlyph::solid(glyphPage(m_page), area);
        // With the odd-even rule, a shape nested inside another is cut out as a hole.
        path.setFillRule(Qt::OddEvenFill);
    } else {
        path = NavigationGlyph::outline(glyphPage(m_page), area);
    }
    if (m_selected) {
        painter.fillPath(path, color);
        return;
    }
    QPen pen(color, lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
}

void RailButton::paintBadge(QPainter& painter) {
    const QString text = badgeText(m_badge);
    if (text.isEmpty()) {
        return;
    }
    QFont font = Fonts::text(9, QFont::Bold);
    // A count needs no shaping: unshaped, the bold face's layout tables are never read into memory.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    const QFontMetricsF metrics(font);
    // The minimum equals the height, so a narrow digit gets a circle. A text 11 wide gives 11 + 8
    // = 19, a capsule.
    const double width = std::max(15.0, metrics.horizontalAdvance(text) + 8);
    const double height = 15;
    // Top trailing corner, shifted one point right and down.
    const QRectF capsule(side - width + 1, 1, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::accent());
    painter.drawRoundedRect(capsule, height / 2, height / 2);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(capsule, Qt::AlignCenter, text);
}

} // namespace tolm
