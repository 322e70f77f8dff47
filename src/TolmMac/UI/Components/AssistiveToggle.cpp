/*
 * Turns a check that was flipped without a click into a click, using the model's value to tell the
 * two apart.
 */
#include "TolmMac/UI/Components/AssistiveToggle.h"

#include <QAbstractButton>

namespace tolm::AssistiveToggle {

void actsAsClick(QAbstractButton& button, std::function<bool()> checked) {
    QObject::connect(&button, &QAbstractButton::toggled, &button,
                     [&button, checked = std::move(checked)](bool flipped) {
                         if (flipped != checked()) {
                             // Putting the check back emits toggled again, but the flag now equals
                             // checked(), so the nested call stops there. The click comes last,
                             // when button and model agree again.
                             button.setChecked(checked());
                             button.click();
                         }
                     });
}

} // namespace tolm::AssistiveToggle
