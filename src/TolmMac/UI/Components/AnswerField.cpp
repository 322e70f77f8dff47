/*
 * Sets up a line edit that masks its text when secret, and builds its style sheet from theme
 * colours in a callback bound to the theme.
 */
#include "TolmMac/UI/Components/AnswerField.h"

#include "TolmMac/UI/Components/FieldColors.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"

namespace tolm {

AnswerField::AnswerField(bool secret, QWidget* parent)
    : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("Answer"));
    setAccessibleName(QStringLiteral("Answer"));
    setFont(Fonts::text(13));
    setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    if (secret) {
        // An input method may keep or suggest what passes through it, so a secret is typed without
        // one.
        setAttribute(Qt::WA_InputMethodEnabled, false);
        setContextMenuPolicy(Qt::NoContextMenu);
    }
    setMinimumHeight(30);
    Theme::bind(this, [this] { applyLook(); });
}

AnswerField::~AnswerField() {
    clear();
}

void AnswerField::applyLook() {
    FieldColors::applyText(*this);
    // HexArgb writes #AARRGGBB, which keeps the alpha that the default colour name would drop.
    const auto rgba = [](const QColor& color) { return color.name(QColor::HexArgb); };
    // On focus the border grows by 1px and the padding shrinks by 1px, 1 + 8 = 2 + 7 across, so
    // the text does not shift.
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 7px;"
                                 " padding: 4px 8px; }"
                                 "QLineEdit:focus { border: 2px solid %3; padding: 3px 7px; }")
                      .arg(rgba(Theme::raised()), rgba(Theme::strongLine()), rgba(Theme::accent())));
}

} // namespace tolm
