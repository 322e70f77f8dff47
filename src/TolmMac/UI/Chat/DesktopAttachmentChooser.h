#pragma once

#include "TolmMac/UI/Chat/ChatAttachmentChooser.h"

#include <QString>

namespace tolm {

// Qt's file dialog as a free-standing window over the page: several files, no folders, the attachment types.
class DesktopAttachmentChooser final : public ChatAttachmentChooser {
public:
    void chooseFiles(QWidget* parent, Chosen chosen) override;

    // The dialog's one name filter, made of the file-name patterns of the types a chat can attach.
    static QString nameFilter();
};

} // namespace tolm
