/*
 * Lists the programs of a folder under shortened names. Each directory entry must pass every check
 * in turn, and the first one it fails drops it.
 */
#include "apps/reports_admin/logic/company_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"

namespace pellamar {

// The position found in the upper-cased copy cuts the original, so Upper must keep the length.
// "Resumen.Exe.bak" gives "Resumen".
std::string ProgramShownName(std::string_view fileName) {
  const std::string upper = win1252::Upper(fileName);
  const size_t p = upper.find(".EXE");
  return std::string(fileName.substr(0, p));
}

std::vector<CompanyProgram> ListCompanyPrograms(const std::string& folder) {
  std::vector<CompanyProgram> out;
  const std::string native = ospath::Native(folder);
  if (native.empty()) return out;
  for (const auto& e : ospath::ListFolder(native)) {
    if (e.isDir || e.name.empty() || e.name[0] == '.') continue;
    const std::string path = ospath::JoinNative(native, e.native);
    const posix_io::StatResult st = posix_io::Stat(path);
    // Keeps out sockets, pipes and devices, which the folder check lets through.
    if (!st || !S_ISREG(st.st.st_mode)) continue;
    const bool exeName = ospath::MaskMatch("*.exe", e.name);
    const bool executable = ::access(path.c_str(), X_OK) == 0;
    if (!exeName && !executable) continue;
    CompanyProgram p{ProgramShownName(e.name), e.name, path};
    if (!p.name.empty()) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace pellamar
