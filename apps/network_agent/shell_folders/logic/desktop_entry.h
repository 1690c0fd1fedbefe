#pragma once
// Desktop entries (".desktop" launchers) as the freedesktop desktops read
// them: the text we write for a shortcut, and the reading of one back.
// Texts here are UTF-8, as the files hold them.
#include <optional>
#include <string>
#include <vector>

struct DesktopLauncher {
  std::string name;               // the label shown
  std::vector<std::string> exec;  // program and arguments
  std::string workDir;            // "" for none
  std::string categories;         // "X-Ostrevo-Ostrevo;", "" for none
};

// The whole file: "[Desktop Entry]", Type=Application, Name, Exec, Path,
// Categories, Terminal=false.  No value when a text cannot be written in
// an entry (it is not UTF-8, or an argument holds a NUL).
std::optional<std::string> FormatLauncher(const DesktopLauncher& launcher);

// Reads a launcher back: Name, Exec split into its arguments, Path,
// Categories.  No
// value when the text has no "[Desktop Entry]" group or no Exec key.
std::optional<DesktopLauncher> ParseLauncher(const std::string& text);
