#pragma once
// The names of Mirlento's report files: the report itself, named after the
// summary list's header, its copies under the four name schemes, the
// viewer's copy, and the summary list named on the command line.
#include <functional>
#include <string>
#include <vector>

namespace mirlento {

// The four entries of the name-scheme list, in order.
const std::vector<std::string>& NameSchemes();

// The report's file name "C_S-E.xls" from the header line's first three
// TAB-separated fields; empty unless each is a 14-digit stamp, so that a
// crafted list cannot name a file outside the working folder.
std::string ReportNameOf(const std::string& headerLine);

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

// True for the names of the files the program itself leaves in its
// working folder: reports ("C_S-E.xls") and viewer copies ("C.xls").
bool IsOwnReportFile(const std::string& name);

// Deletes the program's own report files in the working folder; a file
// that cannot be deleted stays.  Returns how many were deleted.
int DeleteOwnReports(const std::string& workFolder);

// The summary list's file name from the command line: "Master.lst" when it
// is empty; empty (refused) unless it is a bare file name.
std::string SummaryListName(const std::string& commandLine);

}  // namespace mirlento
