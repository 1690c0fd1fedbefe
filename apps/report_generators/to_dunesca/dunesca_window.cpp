/*
 * Runs the window's start-up: Load reads the summary list, shows the window and has WriteReport
 * write the file and offer it. WriteReport names the file from the list's header line, so the list
 * must be filled first.
 */
#include "apps/report_generators/to_dunesca/dunesca_window.h"

#include <unistd.h>

#include <QApplication>

#include "apps/report_generators/to_dunesca/logic/dunesca_report.h"
#include "core/base/event_pump.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/read_file_lines.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/long_step.h"

namespace dunesca {
namespace {}  // namespace

wnPrincipal::wnPrincipal(Program program, QWidget* parent)
    : CompanyReportWindow(std::move(program), true, parent) {}

bool wnPrincipal::Load() {
  // Reading the list and writing the report serve the window's events: no
  // input may end the program or copy a report half written meanwhile.
  const ui::LongStep step;
  PrepareWindow(".xls");
  const std::optional<std::string> path = SummaryListPath();
  if (!path) return false;
  // The lines point into listText, so they are dropped before the text under them is replaced.
  ListaGeneral.clear();
  osfile::ReadNative(*path, listText);
  ListaGeneral = ModOstrevo::CutLines(listText);
  if (ListaGeneral.empty()) {
    NoServices();
    return false;
  }
  FillLabels(std::string(ListaGeneral.front()), "Desde el ", " hasta el ");
  ShowAndPaint();
  WriteReport();
  // True even when WriteReport failed: the user has been told, and the window stays open.
  return true;
}

std::string wnPrincipal::WriteReport() {
  const std::string name = ReportFileName(ListaGeneral.empty() ? std::string_view() : ListaGeneral.front());
  if (name.empty()) {
    ReportNotWritten(NoReport::kNoDates);
    return {};
  }
  // The inner block ends the hourglass before any message or offer.
  bool saved = false;
  {
    Hourglass busy;
    const std::string path = WorkFolder() + name;
    const std::string native = ospath::Native(path);
    // Removed first, so that a failed write leaves no stale report under this name.
    if (!native.empty()) ::unlink(native.c_str());  // an older report of this list
    pump::ProcessEvents();
    saved = WriteListReport(path, ListaGeneral);
    pump::ProcessEvents();
  }
  if (!saved) {
    ReportNotWritten(NoReport::kNotWritten, name);
    return {};
  }
  OfferReport(name);
  return name;
}

}  // namespace dunesca
