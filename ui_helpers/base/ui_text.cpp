#include "ui_helpers/base/ui_text.h"

#include <QList>
#include <cstdio>

namespace ui {

TypedText Typed(const QString& typed) {
  const QString composed = typed.normalized(QString::NormalizationForm_C);
  std::string out;
  out.reserve(static_cast<size_t>(composed.size()));
  // A surrogate without its pair stands for no character: it is held by
  // no code page either, and is named by its own number.
  for (const uint u : composed.toUcs4()) {
    const char32_t c = u;
    const int b = win1252::FromCodePoint(c);
    if (b < 0) return {std::nullopt, c};
    out.push_back(static_cast<char>(b));
  }
  return {std::move(out), 0};
}

QString CharacterText(char32_t c) { return QString::fromUcs4(&c, 1); }

std::string CharacterCode(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

}  // namespace ui
