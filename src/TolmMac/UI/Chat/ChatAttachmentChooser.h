#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class QWidget;

namespace tolm {

// Lets the user pick files to attach in a window of its own that does not block the page.
class ChatAttachmentChooser {
public:
    using Chosen = std::function<void(const QList<QUrl>& files)>;

    virtual ~ChatAttachmentChooser() = default;

    // Opens the chooser and returns at once. `chosen` is called once with the files in the chooser's order
    // when the user confirms (possibly with none), and never when the chooser is cancelled.
    virtual void chooseFiles(QWidget* parent, Chosen chosen) = 0;

    static inline const QString title = QStringLiteral("Attach files or images");
    static inline const QString acceptLabel = QStringLiteral("Attach");
    static inline const QString message =
        QStringLiteral("Add up to 3 files. PDFs: 2 MB. Text files: 40 KB. Large images are resized.");
};

} // namespace tolm
