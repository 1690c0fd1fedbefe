// The report file: its name from the summary list's header, the earlier
// report of that name replaced, the sheet written through the BIFF2 writer.
#include <filesystem>
#include <system_error>

#include "apps/report_generators/excel_file/excel_file.h"
#include "apps/report_generators/mirlento/logic/report_sheet.h"
#include "apps/report_generators/report_names/report_names.h"
#include "core/base/event_pump.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"

namespace mirlento {

ReportResult GenerateReportFile(ExcelFile& xls, const std::string& workFolder,
                                const std::vector<std::string>& ListaGeneral,
                                const std::vector<int>& selected) {
  ReportResult result;
  const std::string name =
      reportnames::ReportFileName(ListaGeneral.empty() ? std::string() : ListaGeneral.front(), ".xls");
  if (name.empty()) {
    result.status = ReportStatus::BadHeader;
    return result;
  }
  const std::string path = workFolder + name;
  const std::string native = ospath::Native(path);
  if (native.empty()) return result;  // NotWritten

  if (osfile::Exists(path)) {
    xls.CloseFile();  // releases a file the writer may still hold
    std::error_code ec;
    std::filesystem::remove(native, ec);
    if (ec || osfile::Exists(path)) {
      result.status = ReportStatus::OldFileInUse;
      return result;
    }
    pump::ProcessEvents();
  }

  if (xls.CreateFile(path) != 0) return result;  // NotWritten
  pump::ProcessEvents();
  FileCellSink sink(xls);
  const bool anyField = BuildSheet(ListaGeneral, selected, sink);
  const int16_t closed = xls.CloseFile();
  pump::ProcessEvents();
  if (!anyField) {
    result.status = ReportStatus::NoFields;
    return result;
  }
  if (closed != 0) return result;  // NotWritten: never offered as a report
  result.status = ReportStatus::Written;
  result.name = name;
  result.path = path;
  return result;
}

}  // namespace mirlento
