#pragma once

#include "TolmMac/UI/Projects/FolderChooser.h"

#include <QString>

#include <optional>

namespace tolm {

// Chooses folders with the desktop's own file chooser through its portal where there is one that can pick
// folders, else with Qt's own dialog in folder mode with several folders selectable.
class DesktopFolderChooser final : public FolderChooser {
public:
    QList<QUrl> chooseFolders(QWidget* parent) override;

    static inline const QString title =
        QStringLiteral("Choose the project folders Claude and Codex may work in.");
    static inline const QString acceptLabel = QStringLiteral("Add");

private:
    // Nothing when there is no portal able to choose folders; else the folders (empty when cancelled).
    static std::optional<QList<QUrl>> chooseWithPortal(QWidget* parent);
    static QList<QUrl> chooseWithDialog(QWidget* parent);
};

} // namespace tolm
