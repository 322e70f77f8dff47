#pragma once

#include <QString>

namespace tolm::ShellQuote {

// The word in single quotes, each ' written as '\'', so that zsh or a POSIX shell reads exactly this one
// argument whatever it holds. Every word is quoted, even a plain one.
QString word(const QString& word);

} // namespace tolm::ShellQuote
