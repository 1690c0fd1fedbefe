#pragma once
// The window boundary of the suite's texts: Windows-1252 bytes to QString
// and back.  A character the code page cannot hold becomes "?".
#include <QString>
#include <string>
#include <string_view>

#include "core/base/win1252.h"

namespace ui {

inline QString Q(std::string_view ansi) { return QString::fromStdString(win1252::ToUtf8(ansi)); }
inline std::string S(const QString& text) { return win1252::FromUtf8(text.toStdString()); }

}  // namespace ui
