#pragma once

class QAbstractButton;

namespace tolm {

// Makes Return and Enter anywhere in the button's window press the button while it is shown and enabled.
void bindReturnKey(QAbstractButton* button);

} // namespace tolm
