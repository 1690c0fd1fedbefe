#pragma once
// ToCalvaro's window: as soon as it is up it writes the firm's spreadsheet
// for the summary list, then offers the copies and the opening of the file.
#include <QListWidget>
#include <string>
#include <string_view>
#include <vector>

#include "apps/report_generators/report_window/company_report_window.h"

namespace calvaro {

// The summary list's text cut into lines as this program has always cut
// it: every line ended by CR LF; a last line without one is not taken (it
// may be cut short), and a text without any CR LF gives one empty line.
std::vector<std::string> ListLines(std::string_view text);

class wnPrincipal : public CompanyReportWindow {
  Q_OBJECT

 public:
  explicit wnPrincipal(Program program, QWidget* parent = nullptr);

  QPushButton* cmdMostrar;
  // The summary list's lines, item 0 the header; below the visible area.
  QListWidget* ListaGeneral;

  // The whole start-up, the report included.  False when the program is to
  // end without waiting (the list was missing or empty; the user was told).
  bool Load();

  // Writes the spreadsheet into the working folder and offers it; its bare
  // file name, or empty when none could be written whole (the user was
  // told).
  std::string GenerateReport();

 private:
  void cmdMostrar_Click();

  // The lines as read (the list box shows them; bytes the display cannot
  // hold stay here as they were).
  std::vector<std::string> lines_;
};

}  // namespace calvaro
