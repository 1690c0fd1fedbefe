#pragma once
// The programs of the Cias folder that the company-report window offers:
// its "*.exe" files and, on this system, its other executable files.
#include <string>
#include <string_view>
#include <vector>

namespace pellamar {

struct CompanyProgram {
  std::string name;    // as listed: the file name up to its first ".exe"
  std::string file;    // the file name in the folder
  std::string native;  // its native path, which `file` may not spell
};

// The name a program file is listed by: the text before the first ".exe"
// (letter case ignored), the whole name when it holds none.
std::string ProgramShownName(std::string_view fileName);

// The programs of the folder (a suite path), in the folder's listing order
// (by name without regard to case).  Hidden files and folders are passed
// over.  A missing folder gives none.
std::vector<CompanyProgram> ListCompanyPrograms(const std::string& folder);

}  // namespace pellamar
