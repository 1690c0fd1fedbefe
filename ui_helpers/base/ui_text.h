#pragma once
// The window boundary of the suite's texts: Windows-1252 bytes to QString
// and back.  Q and S are for what is shown: a character the code page
// cannot hold becomes "?".  What the user typed into a box to be stored
// goes through Typed instead, which never gives such a lossy form; where
// Typed gives a text, S gives the same.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/win1252.h"

namespace ui {

inline QString Q(std::string_view ansi) { return QString::fromStdString(win1252::ToUtf8(ansi)); }
inline std::string S(const QString& text) {
  return win1252::FromUtf8(text.normalized(QString::NormalizationForm_C).toStdString());
}

// A typed text as the suite keeps it: its Windows-1252 bytes, or, where the
// code page cannot hold one of its characters, no text and the first such
// character.  The text is taken in its composed form ("n" and a combining
// tilde are "ñ"), which is how it reads on the screen.
struct TypedText {
  std::optional<std::string> text;
  char32_t unheld = 0;  // the first character the code page cannot hold
};
TypedText Typed(const QString& typed);

// The character as a text of its own, and its number as "U+0142".
QString CharacterText(char32_t c);
std::string CharacterCode(char32_t c);

}  // namespace ui
