#pragma once

#include <QFont>
#include <QString>

namespace tolm {

// Inter for text, Quicksand for the rounded face (the word mark, initials) and JetBrains Mono for code,
// loaded from their files so that every machine draws the same letters. Sizes are logical pixels.
namespace Fonts {

// Loads the text and rounded font files once and makes the text face the application's default; false when
// a family could not be loaded (the views then use the default font). The code face is loaded when first
// asked for.
bool load();
QString textFamily();
QString codeFamily();
QString roundedFamily();

QFont text(double pixelSize, QFont::Weight weight = QFont::Normal);
QFont rounded(double pixelSize, QFont::Weight weight = QFont::Normal);
// Every character drawn as typed: no ligature turns "->" into an arrow, so what is read is what is copied.
QFont code(double pixelSize, QFont::Weight weight = QFont::Normal);

// Sets a size in logical pixels, fractional sizes included.
void setPixelSize(QFont& font, double pixelSize);

} // namespace Fonts

} // namespace tolm
