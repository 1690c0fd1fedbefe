#include "suite_data/read_file_lines.h"

#include "core/base/event_pump.h"
#include "core/files/adds_file.h"

namespace ModOstrevo {

std::vector<std::string> ReadFileLines(const std::string& FileName) {
  const std::string text = AddsFile::File_ReadBinary(FileName);
  std::vector<std::string> lines;
  pump::Pacer pacer;
  for (std::string_view line : CutLines(text)) {
    lines.emplace_back(line);
    pacer.Tick();
  }
  return lines;
}

std::vector<std::string_view> CutLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

}  // namespace ModOstrevo
