#pragma once

class QWidget;

namespace tolm::FieldColors {

// The theme's text, placeholder and selection colours on a text entry, for the look shown now.
void applyText(QWidget& field);
// The same over a clear fill, for an entry drawn on its container's own background.
void apply(QWidget& field);

} // namespace tolm::FieldColors
