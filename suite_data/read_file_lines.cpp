/*
 * Loads a text file whole and cuts it at each CR LF. CutLines only notes where the lines end;
 * ReadFileLines then copies them out, so its result does not depend on the loaded text.
 */
#include "suite_data/read_file_lines.h"

#include "core/base/event_pump.h"
#include "core/files/adds_file.h"

namespace ModOstrevo {

std::vector<std::string> ReadFileLines(const std::string& FileName, osfile::PathForm form) {
  std::string text;
  if (form == osfile::PathForm::Native)
    osfile::ReadNative(FileName, text);
  else
    text = AddsFile::File_ReadBinary(FileName);
  std::vector<std::string> lines;
  pump::Pacer pacer;
  const TextLines cut = CutLines(text);
  lines.reserve(cut.size());
  for (size_t i = 0; i < cut.size(); ++i) {
    lines.emplace_back(cut[i]);
    pacer.Tick();
  }
  return lines;
}

TextLines CutLines(std::string_view text) {
  TextLines lines(text);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    // A CR or LF on its own does not end a line.
    if (end == std::string_view::npos) {
      lines.Add(text.size());
      break;
    }
    lines.Add(end);
    pos = end + 2;
  }
  return lines;
}

}  // namespace ModOstrevo
