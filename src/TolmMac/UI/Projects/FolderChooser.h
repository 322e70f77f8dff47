#pragma once

#include <QList>
#include <QUrl>

class QWidget;

namespace tolm {

// Lets the user pick several folders at once, modal over the window.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;

    // The chosen folders in the order the chooser gives them; empty when the user cancelled.
    virtual QList<QUrl> chooseFolders(QWidget* parent) = 0;
};

} // namespace tolm
