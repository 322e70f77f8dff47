/*
 * Draws a rounded panel around one replaceable page. The panel paints its fill below the page, and
 * a transparent child widget, the outline, paints the corners and border above it. The outline is
 * outside the layout, so resizeEvent() sizes it and both setPage() and resizeEvent() raise it back
 * to the top.
 */
#include "TolmMac/UI/Shell/PagePanel.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolm {

namespace {

QPainterPath outlinePath(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, PagePanel::cornerRadius, PagePanel::cornerRadius);
    return path;
}

} // namespace

// Paints the window's backdrop outside the rounded outline and the border on it, above the page.
class PagePanel::Outline final : public QWidget {
public:
    explicit Outline(QWidget* parent)
        : QWidget(parent) {
        // The outline covers the whole page, so without this it would swallow the page's clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        QPainterPath outside;
        outside.addRect(bounds);
        outside = outside.subtracted(outlinePath(bounds));
        painter.fillPath(outside, Theme::sidebar());
        painter.setPen(QPen(Theme::line(), 1));
        painter.setBrush(Qt::NoBrush);
        // A pen one wide is centred on its path: inset by 0.5, it covers 0 to 1 and stays inside
        // the widget.
        painter.drawPath(outlinePath(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

PagePanel::PagePanel(QWidget* parent)
    : QWidget(parent)
    , m_outline(new Outline(this)) {
    setObjectName(QStringLiteral("pagePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    Theme::bind(this, [this] {
        update();
        m_outline->update();
    });
}

void PagePanel::setPage(QWidget* page) {
    if (m_page) {
        m_page->hide();
        // Deferred, so a page may cause its own replacement from one of its handlers. A null page
        // just empties the panel.
        m_page->deleteLater();
    }
    m_page = page;
    if (page) {
        page->setParent(this);
        layout()->addWidget(page);
        page->show();
    }
    m_outline->raise();
}

void PagePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outlinePath(QRectF(rect())), Theme::panel());
}

void PagePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_outline->setGeometry(rect());
    m_outline->raise();
}

} // namespace tolm
