/*
 * Fixes the button kind as secondary and passes size, text and parent on to StyledButton.
 */
#pragma once

#include "TolmMac/UI/Components/StyledButton.h"

namespace tolm {

// The outlined capsule button.
class SecondaryButton final : public StyledButton {
    Q_OBJECT

public:
    explicit SecondaryButton(const QString& text = {}, bool large = false, QWidget* parent = nullptr)
        : StyledButton(ButtonKind::secondary, large, text, parent) {}
};

} // namespace tolm
