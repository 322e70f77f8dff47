#include "TolmMac/UI/Chat/ChatHistoryList.h"

#include "TolmMac/UI/Chat/ChatHistoryListAccessible.h"
#include "TolmMac/UI/Chat/ChatHistoryListModel.h"
#include "TolmMac/UI/Chat/ChatHistoryRowDelegate.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tolm {

namespace {

QAccessibleInterface* listAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("tolm::ChatHistoryList") && object != nullptr && object->isWidgetType()) {
        return new ChatHistoryListAccessible(static_cast<ChatHistoryList*>(object));
    }
    return nullptr;
}

} // namespace

ChatHistoryList::ChatHistoryList(ChatHistoryListModel& model, QWidget* parent)
    : QListView(parent)
    , m_model(model) {
    static const bool accessible = [] {
        QAccessible::installFactory(listAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("chatHistory.rows"));
    setAccessibleName(tr("Chats"));
    setModel(&model);
    setItemDelegate(new ChatHistoryRowDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &ChatHistoryList::fitRows);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &ChatHistoryList::fitRows);
    connect(&model, &QAbstractItemModel::modelReset, this, &ChatHistoryList::fitRows);
    Theme::bind(this, [this] { viewport()->update(); });
    fitRows();
}

void ChatHistoryList::fitRows() {
    setFixedHeight(m_model.rowCount() * ChatHistoryRowDelegate::rowHeight());
    updateGeometry();
}

void ChatHistoryList::choose(int row) {
    if (m_model.flags(m_model.index(row)) & Qt::ItemIsEnabled) {
        Q_EMIT chosen(row);
    }
}

QSize ChatHistoryList::sizeHint() const {
    return QSize(120, m_model.rowCount() * ChatHistoryRowDelegate::rowHeight());
}

QSize ChatHistoryList::minimumSizeHint() const {
    return QSize(40, sizeHint().height());
}

void ChatHistoryList::keyPressEvent(QKeyEvent* event) {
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

void ChatHistoryList::mousePressEvent(QMouseEvent* event) {
    const QModelIndex pressed = indexAt(event->position().toPoint());
    m_pressedRow = event->button() == Qt::LeftButton && pressed.isValid() ? pressed.row() : -1;
    QListView::mousePressEvent(event);
}

void ChatHistoryList::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex released = indexAt(event->position().toPoint());
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && released.isValid() && released.row() == pressed) {
        choose(released.row());
    }
}

void ChatHistoryList::focusInEvent(QFocusEvent* event) {
    const bool byKeyboard =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (byKeyboard && !currentIndex().isValid() && m_model.rowCount() > 0) {
        setCurrentIndex(m_model.index(0));
    }
    QListView::focusInEvent(event);
}

} // namespace tolm
