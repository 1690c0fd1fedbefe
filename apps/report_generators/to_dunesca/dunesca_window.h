#pragma once
// ToDunesca's window: as soon as it is up it writes the insurer's
// fixed-width file for the summary list, then offers the copies.
#include <string>
#include <string_view>
#include <vector>

#include "apps/report_generators/report_window/company_report_window.h"
#include "suite_data/read_file_lines.h"

namespace dunesca {

class wnPrincipal : public CompanyReportWindow {
  Q_OBJECT

 public:
  explicit wnPrincipal(Program program, QWidget* parent = nullptr);

  // The whole start-up, the report included.  False when the program is to
  // end without waiting (the list was missing or empty; the user was told).
  bool Load();

  // Writes the report into the working folder and offers it; its bare file
  // name, or empty when none could be written whole (the user was told).
  std::string WriteReport();

  // The summary list as read, and its lines: the header, then one service
  // line each (pointing into the text).
  std::string listText;
  ModOstrevo::TextLines ListaGeneral;
};

}  // namespace dunesca
