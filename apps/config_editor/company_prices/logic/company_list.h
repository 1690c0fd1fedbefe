#pragma once
// The company list of the suite, Empresas.dbs in the editor's program
// folder: one record a company, its code (the row, "000" up) and its name.
// Readers take the names only; the codes are given afresh at every save.
#include <string>
#include <string_view>
#include <vector>

#include "core/files/adds_filedb.h"

namespace tessardo {

inline constexpr size_t kMaxCompanies = 501;  // codes "000" to "500"
inline constexpr const char* kDefaultCompany = "Particular";

// programFolder: the program folder in the suite's form, ending in "\".
std::string CompanyFilePath(const std::string& programFolder);

struct CompanyFileRead {
  std::vector<std::string> names;  // field 1 of each record, in file order, empty ones skipped
  bool unreadable = false;         // the file is there but could not be read
};
CompanyFileRead ReadCompanies(const std::string& programFolder);

// The code of a row: three digits with leading zeros.
std::string CompanyCode(size_t row);

// The table a save writes: row i holds the code of i and the name.
FileDBTable CompanyTable(const std::vector<std::string>& names);

enum class CompanySave { Saved, TooMany, NotWritten };
// Replaces the file with one record per name.  More than kMaxCompanies
// names are refused whole (nothing written), so no company is dropped.
CompanySave WriteCompanies(const std::string& programFolder, const std::vector<std::string>& names);

// Whether a text holds a control character (codes 0 to 31 and 127).  A
// name holding one cannot stand as a company nor as a service type: a TAB
// cuts the TAB-separated lists that carry the names to the price tables, a
// line break ends its line of Travesol.ini, and neither has a place in a
// file name or a section name.
bool HoldsControl(std::string_view name);

enum class ServiceName { Ok, Control, ClosingBracket };
// Whether a typed name can stand as a service type, which names its price
// tables' sections: a control character cannot (see HoldsControl), nor a
// "]" at its end (blanks after it aside).  The INI engine takes a section
// name that ends in "]" for one already bracketed and stores it without
// its closing bracket, so Pellamar's list of the file's sections never
// names that table and its services are priced without it.
ServiceName CheckServiceName(std::string_view name);

enum class CompanyName { Ok, Separator, Control };
// Whether a typed name can stand as a company: the record file's separators
// (244 "ô", 245 "õ") would split its record, and a control character has no
// place in a one-line name nor in the name of its price table.
CompanyName CheckCompanyName(std::string_view name);

}  // namespace tessardo
