/*
 * Sets up a frameless line edit with its placeholder, accessible name and font, and gives
 * Theme::bind a callback through which FieldColors colours the field.
 */
#include "TolmMac/UI/Components/SearchField.h"

#include "TolmMac/UI/Components/FieldColors.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"

namespace tolm {

SearchField::SearchField(const QString& placeholder, const QString& accessibleName, double pixelSize,
                         QWidget* parent)
    : QLineEdit(parent) {
    setFrame(false);
    setPlaceholderText(placeholder);
    setAccessibleName(accessibleName);
    setFont(Fonts::text(pixelSize));
    Theme::bind(this, [this] { FieldColors::apply(*this); });
}

} // namespace tolm
