#include "apps/reports_admin/logic/display_line.h"

#include "core/adds_var.h"

namespace pellamar {
namespace {

constexpr char kBrokenBar = '\xA6';

std::string Fixed(std::string text, long long width) {
  for (char& c : text)
    if (c == '|') c = kBrokenBar;
  return AddsVar::Var_StringNormalizedWithSpaces(text, width) + "|";
}

}  // namespace

std::string ServiceDisplayLine(const ServiceRecord& r, std::string_view fileName, std::string_view folder) {
  const std::string number = r.Numero.size() > 5 ? r.Numero.substr(r.Numero.size() - 5) : r.Numero;
  std::string line;
  line.reserve(kDisplayFixedWidth + fileName.size() + folder.size() + 2);
  line += Fixed(r.Empresa, 15);
  line += Fixed(number, 5);
  line += Fixed(r.Patente, 10);
  line += Fixed(r.Movil, 10);
  line += Fixed(r.Ubicacion, 20);
  line += Fixed(AddsVar::Var_Translate(r.Destino, "|", "&&"), 15);
  line += Fixed(r.TipoServicioFinal, 20);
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
