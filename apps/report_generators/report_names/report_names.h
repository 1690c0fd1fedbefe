#pragma once
// The file names a report program works with in its working folder.
//
// The summary list that Pellamar hands over names the report: its header's
// first three fields are the list's creation stamp and the period's first
// and last stamps, joined as "C_S-E" plus the extension.  Both the list's
// name (the command line) and the header come from outside the program, so
// only a bare file name and three 14-digit stamps are taken: a crafted list
// can never make a program write or delete a file outside its folder.
#include <string>
#include <string_view>

namespace reportnames {

// The three stamps of a header line, as the header writes them.
struct HeaderStamps {
  std::string created;
  std::string periodStart;
  std::string periodEnd;
};

// Cuts the first three TAB-separated fields off the header line; a missing
// field is empty.
HeaderStamps ReadHeaderStamps(std::string_view headerLine);

// True for exactly 14 digits ("yyyymmddhhnnss").
bool IsStamp(std::string_view text);

// "C_S-E" + extension (".xls", ".txt") from the header line; empty when a
// stamp is not 14 digits.
std::string ReportFileName(std::string_view headerLine, std::string_view extension);

// True when the name (without folder) is a report of that extension as
// ReportFileName makes it, or, for ".xls", the viewer's copy named after
// the creation stamp alone ("C.xls").  Letter case of the extension is
// ignored, as the file system ignores it.
bool IsReportFileName(std::string_view name, std::string_view extension);

// The summary list's file name from the program's command line: blanks at
// both ends dropped, "Master.lst" when nothing is left; empty (refused) when
// it is not a bare file name: a folder separator, a drive, "." or "..", or a
// control character.
std::string SummaryListName(std::string_view commandLine);

// The program's command line as the system gave it: its arguments after
// the program's own name (those main is left with once the toolkit took
// its own out), their bytes joined by blanks.
std::string CommandLine(int argc, const char* const* argv);

// The summary list that the command line names, as the system gave the
// program its arguments (bytes, joined by blanks), in the working folder
// `nativeFolder` (resolved): the native path of the file of the name's
// own bytes (ospath::NativeNameIn), so a name that the suite's text cannot
// write back (Windows-1252 bytes, a letter beyond them) reads that file
// and never a sibling its text spells.  "" when the command line names no
// bare file name, or the folder did not resolve.
std::string SummaryListFile(const std::string& nativeFolder, std::string_view commandLine);

}  // namespace reportnames
