#pragma once

#include "TolmMac/UI/Components/StyledButton.h"

namespace tolm {

// The borderless button with a hover background; it has no large variant and is not dimmed when disabled.
class QuietButton final : public StyledButton {
    Q_OBJECT

public:
    explicit QuietButton(const QString& text = {}, QWidget* parent = nullptr)
        : StyledButton(ButtonKind::quiet, false, text, parent) {}
};

} // namespace tolm
