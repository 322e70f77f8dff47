#pragma once

#include <QString>

namespace tolm::RevealedText {

// The text with every character that could hide or reorder what is shown made visible: control characters
// (other than line feed and tab) as their control pictures or "<U+XXXX>", and bidirectional embeddings,
// overrides, isolates and marks, zero-width characters and line or paragraph separators as "<U+XXXX>".
// What runs is then what the user reads.
QString of(const QString& text);

// Whether the character is one that `of` replaces.
bool isHidden(char32_t character);

} // namespace tolm::RevealedText
