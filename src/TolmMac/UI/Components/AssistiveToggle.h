#pragma once

#include <functional>

class QAbstractButton;

namespace tolm::AssistiveToggle {

// A checkable button whose check follows a model offers assistive tools a Toggle action, which flips the
// check without a click. This makes such a toggle act as the click and puts back the check `checked` gives.
// For a button whose own click leaves its check alone (an empty nextCheckState).
void actsAsClick(QAbstractButton& button, std::function<bool()> checked);

} // namespace tolm::AssistiveToggle
