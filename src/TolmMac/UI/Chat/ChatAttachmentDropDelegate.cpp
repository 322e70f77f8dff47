/*
 * Turns the drag and drop events of one watched widget into answers for Qt and a highlight state
 * for the page. The event filter wraps each event's MIME data as a pasteboard; entering, moving
 * and dropping then decide through the same check. The highlight is set on entering and cleared on
 * leaving or dropping. Handled drag events stop here and do not reach the widget's own handlers.
 */
#include "TolmMac/UI/Chat/ChatAttachmentDropDelegate.h"

#include "Platform/MimeDataPasteboard.h"
#include "TolmMac/Chat/ChatAttachmentPasteboard.h"
#include "TolmMac/UI/Chat/RegularFilesPasteboard.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

namespace tolm {

ChatAttachmentDropDelegate::ChatAttachmentDropDelegate(CanDrop canDrop, Attach attach, QObject* parent)
    : QObject(parent)
    , m_canDrop(std::move(canDrop))
    , m_attach(std::move(attach)) {}

// Watches one area at a time: the previous one, if it still exists, loses the filter first. The
// guarded pointer reads null once that widget is destroyed.
void ChatAttachmentDropDelegate::install(QWidget* area) {
    if (m_area) {
        m_area->removeEventFilter(this);
    }
    m_area = area;
    area->setAcceptDrops(true);
    area->installEventFilter(this);
}

bool ChatAttachmentDropDelegate::isLocalRegularFile(const QUrl& url) {
    return RegularFilesPasteboard::isLocalRegularFile(url);
}

bool ChatAttachmentDropDelegate::carriesAttachment(const Pasteboard& pasteboard) {
    const QList<QUrl> urls = pasteboard.urls();
    if (std::any_of(urls.cbegin(), urls.cend(), isLocalRegularFile)) {
        return true;
    }
    for (int item = 0; item < pasteboard.itemCount(); ++item) {
        if (!ChatAttachmentPasteboard::imageTypes(pasteboard.types(item)).isEmpty()) {
            return true;
        }
    }
    return false;
}

// An empty callback refuses the drag, and the pasteboard is examined only after the chat agrees.
bool ChatAttachmentDropDelegate::validateDrop(const Pasteboard& pasteboard) const {
    return m_canDrop && m_canDrop() && carriesAttachment(pasteboard);
}

void ChatAttachmentDropDelegate::dropEntered(const Pasteboard& pasteboard) {
    setTargeted(validateDrop(pasteboard));
}

Qt::DropAction ChatAttachmentDropDelegate::dropUpdated(const Pasteboard& pasteboard) const {
    return validateDrop(pasteboard) ? Qt::CopyAction : Qt::IgnoreAction;
}

void ChatAttachmentDropDelegate::dropExited() {
    setTargeted(false);
}

// Clears the highlight first, because a drop arrives in place of a leave event. The check is
// repeated since the chat's answer may have changed after the last move. The narrowed pasteboard
// is a temporary that lives only during the call, so `attach` must not keep a reference to it.
bool ChatAttachmentDropDelegate::performDrop(const Pasteboard& pasteboard) {
    setTargeted(false);
    if (!validateDrop(pasteboard) || !m_attach) {
        return false;
    }
    return m_attach(RegularFilesPasteboard(pasteboard));
}

// The new value is stored before the signal, so a slot that reads `targeted()` sees it.
void ChatAttachmentDropDelegate::setTargeted(bool targeted) {
    if (m_targeted != targeted) {
        m_targeted = targeted;
        Q_EMIT targetedChanged(targeted);
    }
}

bool ChatAttachmentDropDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_area) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const MimeDataPasteboard pasteboard(*drag->mimeData());
        dropEntered(pasteboard);
        // Entering is always taken, so that moves and the leaving are reported and the highlight clears.
        drag->setDropAction(dropUpdated(pasteboard));
        drag->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const Qt::DropAction action = dropUpdated(MimeDataPasteboard(*drag->mimeData()));
        drag->setDropAction(action);
        if (action == Qt::IgnoreAction) {
            drag->ignore();
        } else {
            drag->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        dropExited();
        event->accept();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (performDrop(MimeDataPasteboard(*drop->mimeData()))) {
            // Answered as a copy even if the source proposed a move, because a source may delete
            // its data after a move.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace tolm
