// Writing and reading desktop entries, by the key-file and Exec rules that
// every other desktop record of the suite follows.
#include "apps/network_agent/shell_folders/logic/desktop_entry.h"

#include <string_view>

#include "core/shell/desktop_records.h"

// Turns a launcher into desktop entry text and reads such text back. Writing checks the texts
// first and gives no value rather than a partial entry; reading walks line by line and keeps four
// keys of the "[Desktop Entry]" group, skipping everything else. Path and Categories are left out
// when empty and read back as empty, so both directions agree on a missing value.
std::optional<std::string> FormatLauncher(const DesktopLauncher& launcher) {
  using desktoprec::KeyFileValue;
  const auto exec = desktoprec::ExecValue(launcher.exec);
  if (!exec || !desktoprec::IsUtf8(launcher.name) || !desktoprec::IsUtf8(launcher.workDir))
    return std::nullopt;
  std::string text = "[Desktop Entry]\nType=Application\nName=" + KeyFileValue(launcher.name) + "\n";
  text += "Exec=" + *exec + "\n";
  if (!launcher.workDir.empty()) text += "Path=" + KeyFileValue(launcher.workDir) + "\n";
  if (!launcher.categories.empty()) text += "Categories=" + KeyFileValue(launcher.categories) + "\n";
  text += "Terminal=false\n";
  return text;
}

std::optional<DesktopLauncher> ParseLauncher(const std::string& text) {
  DesktopLauncher l;
  bool inGroup = false, seenGroup = false, seenExec = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    // After a last line without a newline this passes the end of the text, which stops the loop.
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Another group header switches reading off, so the Name or Exec of a "[Desktop Action ...]"
      // group does not overwrite the launcher's own.
      inGroup = line == "[Desktop Entry]";
      seenGroup = seenGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    // Only the first "=" splits: "Exec=env A=1 prog" gives the key "Exec" and the value "env A=1
    // prog".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    size_t v = eq + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    const std::string value = desktoprec::KeyFileText(std::string_view(line).substr(v));
    // Keys must match exactly, so a translated "Name[es]" is passed over. When a key is repeated,
    // the last one wins.
    if (key == "Name") {
      l.name = value;
    } else if (key == "Exec") {
      l.exec = desktoprec::SplitExec(value);
      seenExec = true;
    } else if (key == "Path") {
      l.workDir = value;
    } else if (key == "Categories") {
      l.categories = value;
    }
  }
  if (!seenGroup || !seenExec) return std::nullopt;
  return l;
}
