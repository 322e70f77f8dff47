#pragma once

#include "TolmMac/UI/Chat/ChatAttachmentChooser.h"

#include <utility>

namespace tolm::testing {

// Remembers each opening of the file chooser and lets the test confirm it; dropping `pending` cancels.
class FakeAttachmentChooser final : public ChatAttachmentChooser {
public:
    void chooseFiles(QWidget* parent, Chosen chosen) override {
        parents.append(parent);
        pending = std::move(chosen);
    }
    void confirm(const QList<QUrl>& files) { std::exchange(pending, nullptr)(files); }

    QList<QWidget*> parents;
    Chosen pending;
};

} // namespace tolm::testing
