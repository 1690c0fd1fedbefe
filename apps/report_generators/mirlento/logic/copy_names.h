#pragma once
// The names of Mirlento's copies of its report: the four name schemes, the
// free name in the target folder, the viewer's copy; and the removal of
// the program's own earlier reports.
#include <functional>
#include <string>
#include <vector>

namespace mirlento {

// The four entries of the name-scheme list, in order.
const std::vector<std::string>& NameSchemes();

// The copy's name before ".xls" under a scheme, recognised by the first
// character of its entry ("1" to "4"; anything else is scheme 1), from the
// report's file name.  Empty when the name is not a report's.
std::string CopyBaseName(const std::string& reportName, const std::string& schemeEntry);

// The first of folder + base + ".xls", folder + base + " (1).xls", ... for
// which `exists` is false.  `between` runs between tries.
std::string FreeCopyPath(const std::string& folder, const std::string& base,
                         const std::function<bool(const std::string&)>& exists,
                         const std::function<void()>& between = {});

// The folder with a final "\" (a folder already ending in "\" or "/" is
// left as it is).
std::string WithFinalSeparator(const std::string& folder);

// The viewer's copy of a report: the working folder and the creation
// stamp of the report's name, with ".xls".  Empty when the name is not a
// report's.
std::string ViewerCopyPath(const std::string& workFolder, const std::string& reportName);

// Deletes the program's own report files (reports "C_S-E.xls" and viewer
// copies "C.xls") in the working folder, no other spreadsheet; a file
// that cannot be deleted stays.  Returns how many were deleted.
int DeleteOwnReports(const std::string& workFolder);

}  // namespace mirlento
