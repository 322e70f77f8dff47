/*
 * Sets up the list view over a model it does not own and reports a size that covers all the rows,
 * leaving the scrolling to whatever holds it. It also registers the factory through which Qt gets
 * the list's accessible interface. The model is kept by reference and must outlive the list.
 */
#include "TolmMac/UI/Chat/ChatHistoryList.h"

#include "TolmMac/UI/Chat/ChatHistoryListAccessible.h"
#include "TolmMac/UI/Chat/ChatHistoryListModel.h"
#include "TolmMac/UI/Chat/ChatHistoryRowDelegate.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QAccessible>

namespace tolm {

namespace {

// The class name is checked before the cast, which is valid only for a ChatHistoryList. Null tells
// Qt that this factory has nothing for the object.
QAccessibleInterface* listAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("tolm::ChatHistoryList") && object != nullptr && object->isWidgetType()) {
        return new ChatHistoryListAccessible(static_cast<ChatHistoryList*>(object));
    }
    return nullptr;
}

} // namespace

ChatHistoryList::ChatHistoryList(ChatHistoryListModel& model, QWidget* parent)
    : RowListView(parent)
    , m_model(model) {
    // The static initialiser runs once per process, so making several lists installs the factory
    // only once.
    static const bool accessible = [] {
        QAccessible::installFactory(listAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("chatHistory.rows"));
    setAccessibleName(tr("Chats"));
    setModel(&model);
    setItemDelegate(new ChatHistoryRowDelegate(this));
    setUniformItemSizes(true);
    setFitsRows(true);
    Theme::bind(this, [this] { viewport()->update(); });
}

int ChatHistoryList::rowsHeight() const {
    // Rows are all as tall, so a list of any length is measured without asking for each row.
    return m_model.rowCount() * ChatHistoryRowDelegate::rowHeight();
}

QSize ChatHistoryList::sizeHint() const {
    return QSize(120, rowsHeight());
}

// The minimum height equals the preferred one, so a layout that respects it cannot squeeze rows
// out of sight.
QSize ChatHistoryList::minimumSizeHint() const {
    return QSize(40, sizeHint().height());
}

} // namespace tolm
