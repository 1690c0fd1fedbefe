// Writing and reading desktop entries.  Exec follows the entry format's
// rules: an argument holding a reserved character is double-quoted with
// '"', '`', '$' and '\' escaped inside; '%' is doubled; then the value
// gets the key file's escapes like any other string.
#include "apps/network_agent/shell_folders/logic/desktop_entry.h"

#include <string_view>

namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// The key file's escapes of a string value.
std::string EscapeValue(const std::string& s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '\\':
        r += "\\\\";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\t':
        r += "\\t";
        break;
      case '\r':
        r += "\\r";
        break;
      default:
        r += c;
    }
  }
  if (!r.empty() && r[0] == ' ') r = "\\s" + r.substr(1);
  return r;
}

std::string UnescapeValue(std::string_view s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      r += s[i];
      continue;
    }
    switch (s[++i]) {
      case 's':
        r += ' ';
        break;
      case 'n':
        r += '\n';
        break;
      case 't':
        r += '\t';
        break;
      case 'r':
        r += '\r';
        break;
      default:
        r += s[i];
    }
  }
  return r;
}

std::string ExecArgument(const std::string& arg) {
  std::string body;
  bool quote = arg.empty();
  for (char c : arg) {
    if (kReserved.find(c) != std::string_view::npos) quote = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') body += '\\';
    if (c == '%') body += '%';
    body += c;
  }
  return quote ? "\"" + body + "\"" : body;
}

// Splits an unescaped Exec value into its arguments.
std::vector<std::string> SplitExec(const std::string& exec) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && exec[i] == ' ') ++i;
    if (i >= exec.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < exec.size() && (quoted || exec[i] != ' '); ++i) {
      const char c = exec[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i + 1 < exec.size()) {
        arg += exec[++i];
      } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        arg += '%';
        ++i;
      } else {
        arg += c;
      }
    }
    out.push_back(arg);
  }
  return out;
}

}  // namespace

std::string FormatLauncher(const DesktopLauncher& launcher) {
  std::string exec;
  for (const auto& a : launcher.exec) exec += (exec.empty() ? "" : " ") + ExecArgument(a);
  std::string text = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(launcher.name) + "\n";
  text += "Exec=" + EscapeValue(exec) + "\n";
  if (!launcher.workDir.empty()) text += "Path=" + EscapeValue(launcher.workDir) + "\n";
  if (!launcher.categories.empty()) text += "Categories=" + EscapeValue(launcher.categories) + "\n";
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
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      seenGroup = seenGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    size_t v = eq + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    const std::string value = UnescapeValue(std::string_view(line).substr(v));
    if (key == "Name") {
      l.name = value;
    } else if (key == "Exec") {
      l.exec = SplitExec(value);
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
