#include "suite_data/read_file_lines.h"

#include "core/base/event_pump.h"
#include "core/files/adds_file.h"

namespace ModOstrevo {

std::vector<std::string> ReadFileLines(const std::string& FileName) {
  const std::string text = AddsFile::File_ReadBinary(FileName);
  std::vector<std::string> lines;
  pump::Pacer pacer;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.emplace_back(text, pos);
      pacer.Tick();
      break;
    }
    lines.emplace_back(text, pos, end - pos);
    pacer.Tick();
    pos = end + 2;
  }
  return lines;
}

}  // namespace ModOstrevo
