/*
 * Saves a service as one text line in a new numbered file: the cleaned authorisation code and a
 * counter make each candidate name, and the error of a failed creation decides between trying the
 * next number and giving up.
 */
#include "apps/reports_admin/logic/torvesa_copy.h"

#include <cerrno>
#include <cstdio>

#include "core/adds_core.h"
#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "suite_data/service_line.h"
#include "suite_data/suite_config.h"

namespace pellamar {

bool IsTorvesaService(std::string_view company) {
  return win1252::Upper(company).find("TORVESA") != std::string::npos;
}

std::string TorvesaCodePart(std::string_view code) {
  std::string out(code);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 ||
        std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
      c = '_';
  // A single point stays and a run goes whole: "a.b" is kept, "a..b" becomes "a__b".
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '.' || out[i + 1] != '.') continue;
    size_t j = i;
    while (j < out.size() && out[j] == '.') out[j++] = '_';
    i = j;
  }
  return out;
}

std::string WriteTorvesaCopy(ServiceRecord& record) {
  const std::string folder = ModOstrevo::ProgramFolder() + "\\Torvesa\\FB";
  const std::string stem = folder + "\\" + TorvesaCodePart(record.CodAutorizacion);
  const std::string line = ModOstrevo::ServiceToLine(record);
  AddsCore::Disk_CrearRutaDirectorios(folder);
  for (long long n = 0;; ++n) {
    char num[24];
    std::snprintf(num, sizeof num, "%02lld", n);
    const std::string path = stem + num + ".tvb";
    // The number is taken by making its file: a name that anything holds
    // (a copy another program made a moment ago too) goes to the next one.
    if (osfile::CreateNew(path, line, stem + ".tvb")) return path;
    // Only a taken name leads to the next number. Any other error, such as a folder that cannot be
    // written, ends the loop, which has no upper limit of its own.
    if (errno != EEXIST) return "";
    pump::ProcessEvents();
  }
}

}  // namespace pellamar
