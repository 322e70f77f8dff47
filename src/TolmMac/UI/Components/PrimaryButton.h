/*
 * Fixes the kind of StyledButton to primary and leaves size, text and parent to the caller.
 */
#pragma once

#include "TolmMac/UI/Components/StyledButton.h"

namespace tolm {

// The filled capsule button.
class PrimaryButton final : public StyledButton {
    Q_OBJECT

public:
    explicit PrimaryButton(const QString& text = {}, bool large = false, QWidget* parent = nullptr)
        : StyledButton(ButtonKind::primary, large, text, parent) {}
};

} // namespace tolm
