/*
 * Reads and writes the company file as a table of code and name, and judges which typed names may
 * stand as a company or a service type. Codes are made from the row at each write and ignored when
 * read.
 */
#include "apps/config_editor/company_prices/logic/company_list.h"

#include <algorithm>
#include <cstdio>

#include "core/base/text_tools.h"

namespace tessardo {

std::string CompanyFilePath(const std::string& programFolder) { return programFolder + "Empresas.dbs"; }

CompanyFileRead ReadCompanies(const std::string& programFolder) {
  CompanyFileRead out;
  osfile::ReadStatus status = osfile::ReadStatus::Missing;
  auto table = AddsFileDB::FileDB_Leer(CompanyFilePath(programFolder), &status);
  out.unreadable = status == osfile::ReadStatus::Unreadable;
  // No table gives no names; the flag set above tells an unreadable file from a missing one.
  if (!table) return out;
  for (size_t row = 0; row < table->Rows(); ++row) {
    const std::string& name = table->Text(row, 1);
    if (!name.empty()) out.names.push_back(name);
  }
  return out;
}

// Row 7 gives "007". The buffer holds the 20 digits of the largest 64-bit row.
std::string CompanyCode(size_t row) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%03zu", row);
  return buf;
}

FileDBTable CompanyTable(const std::vector<std::string>& names) {
  FileDBTable table;
  for (size_t i = 0; i < names.size(); ++i) {
    table.Set(i, 0, CompanyCode(i));
    table.Set(i, 1, names[i]);
  }
  return table;
}

CompanySave WriteCompanies(const std::string& programFolder, const std::vector<std::string>& names) {
  if (names.size() > kMaxCompanies) return CompanySave::TooMany;
  return AddsFileDB::FileDB_Grabar(CompanyFilePath(programFolder), CompanyTable(names))
             ? CompanySave::Saved
             : CompanySave::NotWritten;
}

bool HoldsControl(std::string_view name) {
  // Without the cast a signed char would make "ô" (244) negative and count it as a control
  // character.
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

ServiceName CheckServiceName(std::string_view name) {
  if (HoldsControl(name)) return ServiceName::Control;
  // "Taxi]  " is refused like "Taxi]"; a "]" further inside passes.
  const std::string_view kept = tools::TrimRightBlanksView(name);
  if (!kept.empty() && kept.back() == ']') return ServiceName::ClosingBracket;
  return ServiceName::Ok;
}

CompanyName CheckCompanyName(std::string_view name) {
  // Tested first, so a name with both faults is reported for its separator.
  if (AddsFileDB::FileDB_HoldsMark(name)) return CompanyName::Separator;
  if (HoldsControl(name)) return CompanyName::Control;
  return CompanyName::Ok;
}

}  // namespace tessardo
