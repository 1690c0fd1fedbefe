/*
 * Builds a service's list line from fixed-width fields followed by file name and folder, and gets
 * those two back from such a line by skipping the fixed part.
 */
#include "apps/reports_admin/logic/display_line.h"

#include "core/text/adds_var.h"

namespace pellamar {
namespace {

constexpr char kBrokenBar = '\xA6';

// The field cut or padded to its width, a bar inside it shown broken, and
// the bar that ends it, appended to the line.
void Fixed(std::string& line, std::string_view text, size_t width) {
  const size_t n = text.size() < width ? text.size() : width;
  const size_t at = line.size();
  line.append(text.substr(0, n));
  // Only the text just added is searched, so the bars ending earlier fields survive.
  for (size_t i = at; i < at + n; ++i)
    if (line[i] == '|') line[i] = kBrokenBar;
  line.append(width - n, ' ');
  line += '|';
}

}  // namespace

std::string ServiceDisplayLine(const ServiceRecord& r, std::string_view fileName, std::string_view folder) {
  // Keeps the last five characters: "1234567" becomes "34567".
  const std::string number = r.Numero.size() > 5 ? r.Numero.substr(r.Numero.size() - 5) : r.Numero;
  std::string line;
  line.reserve(kDisplayFixedWidth + fileName.size() + folder.size() + 2);
  // The widths add up to 95, and 7 bars make 102; kDisplayFixedWidth must match, since
  // DisplayLineFile cuts there.
  Fixed(line, r.Empresa, 15);
  Fixed(line, number, 5);
  Fixed(line, r.Patente, 10);
  Fixed(line, r.Movil, 10);
  Fixed(line, r.Ubicacion, 20);
  Fixed(line, AddsVar::Var_Translate(r.Destino, "|", "&&"), 15);
  Fixed(line, r.TipoServicioFinal, 20);
  line += fileName;
  line += '|';
  line += folder;
  line += '|';
  return line;
}

DisplayFile DisplayLineFile(std::string_view line) {
  DisplayFile out;
  if (line.size() <= kDisplayFixedWidth) return out;
  std::string_view rest = line.substr(kDisplayFixedWidth);
  if (!rest.empty() && rest.back() == '|') rest.remove_suffix(1);
  // Split at the last bar: "a|b.txt|dir|" gives file "a|b.txt" and folder "dir".
  const size_t bar = rest.rfind('|');
  if (bar == std::string_view::npos) {
    out.file = rest;
    return out;
  }
  out.file = rest.substr(0, bar);
  out.folder = rest.substr(bar + 1);
  return out;
}

}  // namespace pellamar
