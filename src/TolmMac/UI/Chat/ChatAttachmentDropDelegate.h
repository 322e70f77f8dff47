#pragma once

#include "Platform/Pasteboard.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace tolm {

// Takes files and images dragged onto an area of the chat page. A drag is acceptable while the chat can take
// attachments and it carries a local regular file (not a folder, pipe or device) or an image. `targeted`
// marks an acceptable drag over the area, so that the area can be highlighted; `attach` receives the
// pasteboard of a drop, its URLs narrowed to the local regular files, and says whether it took anything.
class ChatAttachmentDropDelegate final : public QObject {
    Q_OBJECT

public:
    using CanDrop = std::function<bool()>;
    using Attach = std::function<bool(const Pasteboard& pasteboard)>;

    ChatAttachmentDropDelegate(CanDrop canDrop, Attach attach, QObject* parent = nullptr);

    // Handles the drag and drop events of the widget from now on.
    void install(QWidget* area);

    bool targeted() const { return m_targeted; }

    bool validateDrop(const Pasteboard& pasteboard) const;
    void dropEntered(const Pasteboard& pasteboard);
    Qt::DropAction dropUpdated(const Pasteboard& pasteboard) const;
    void dropExited();
    bool performDrop(const Pasteboard& pasteboard);

    // Whether a URL names a regular file on this computer, symbolic links followed.
    static bool isLocalRegularFile(const QUrl& url);
    // A local regular file, or an item with an image type.
    static bool carriesAttachment(const Pasteboard& pasteboard);

Q_SIGNALS:
    void targetedChanged(bool targeted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTargeted(bool targeted);

    CanDrop m_canDrop;
    Attach m_attach;
    bool m_targeted = false;
    QPointer<QWidget> m_area;
};

} // namespace tolm
