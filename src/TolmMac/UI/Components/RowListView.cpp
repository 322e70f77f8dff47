/*
 * Turns a list view into a column of button-like rows. Key presses and completed clicks both end
 * in choose(), which asks the model whether the row is enabled before it emits chosen(). With
 * m_fitsRows set, changes in the model lead to refit(), which adds up the row heights and fixes
 * the view's height at that sum or m_mostHeight, whichever is smaller. The model must be in place
 * before setFitsRows(true), since that call connects to its signals.
 */
#include "TolmMac/UI/Components/RowListView.h"

#include "TolmMac/UI/Components/ThinScrollBars.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace tolm {

RowListView::RowListView(QWidget* parent)
    : QListView(parent) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows may differ in height; with uniform sizes the view would take one row's size for all of
    // them.
    setUniformItemSizes(false);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The viewport paints its own background, so it needs this as well as the view for the
    // container to show through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    ThinScrollBars::apply(this);
}

void RowListView::setFitsRows(bool fits) {
    m_fitsRows = fits;
    if (fits) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (model() != nullptr) {
            connect(model(), &QAbstractItemModel::rowsInserted, this, &RowListView::refit);
            connect(model(), &QAbstractItemModel::rowsRemoved, this, &RowListView::refit);
            connect(model(), &QAbstractItemModel::modelReset, this, &RowListView::refit);
            connect(model(), &QAbstractItemModel::layoutChanged, this, &RowListView::refit);
        }
        refit();
    }
}

void RowListView::setMostHeight(int height) {
    if (height == m_mostHeight) {
        return;
    }
    m_mostHeight = height;
    if (m_fitsRows) {
        refit();
    }
}

void RowListView::refit() {
    const int rows = rowsHeight();
    // With rows of 500 and a limit of 300 the view is 300 high and may scroll; with rows of 200 it
    // is 200 high and needs no bar.
    setVerticalScrollBarPolicy(rows > m_mostHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFixedHeight(std::min(rows, m_mostHeight));
    updateGeometry();
}

int RowListView::rowsHeight() const {
    if (model() == nullptr) {
        return 0;
    }
    int height = 0;
    for (int row = 0; row < model()->rowCount(); ++row) {
        height += sizeHintForRow(row);
    }
    return height;
}

QSize RowListView::sizeHint() const {
    if (m_fitsRows) {
        return QSize(QListView::sizeHint().width(), std::min(rowsHeight(), m_mostHeight));
    }
    return QListView::sizeHint();
}

QSize RowListView::minimumSizeHint() const {
    if (m_fitsRows) {
        // A minimum width of 0 lets a layout make the list narrower than its texts.
        return QSize(0, std::min(rowsHeight(), m_mostHeight));
    }
    return QListView::minimumSizeHint();
}

void RowListView::choose(int row) {
    if (model() != nullptr && (model()->flags(model()->index(row, 0)) & Qt::ItemIsEnabled)) {
        Q_EMIT chosen(row);
    }
}

void RowListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid()) {
            choose(currentIndex().row());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void RowListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // No valid row equals -1, so a press beside the rows or with another button cannot end in a
    // choice.
    m_pressedRow = event->button() == Qt::LeftButton && pressed.isValid() ? pressed.row() : -1;
    QListView::mousePressEvent(event);
}

void RowListView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex released = indexAt(event->position().toPoint());
    const int pressed = m_pressedRow;
    // Clearing the pressed row lets one press choose at most once. A press on row 2 released on
    // row 3 chooses nothing.
    m_pressedRow = -1;
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && released.isValid() && released.row() == pressed) {
        choose(released.row());
    }
}

void RowListView::focusInEvent(QFocusEvent* event) {
    const bool byKeyboard =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Arriving by Tab without a current row asks for the first one, so that Return and Space have
    // a row to act on; an existing current row is kept.
    if (byKeyboard && !currentIndex().isValid() && model() != nullptr && model()->rowCount() > 0) {
        setCurrentIndex(model()->index(0, 0));
    }
    QListView::focusInEvent(event);
}

} // namespace tolm
