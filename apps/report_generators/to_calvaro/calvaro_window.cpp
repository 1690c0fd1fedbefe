#include "apps/report_generators/to_calvaro/calvaro_window.h"

#include <QApplication>

#include "apps/report_generators/to_calvaro/logic/calvaro_report.h"
#include "suite_data/service_line.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/long_step.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/process/process.h"

namespace calvaro {
std::vector<std::string> ListLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.emplace_back();
      break;
    }
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 2;
    if (text.find("\r\n", pos) == std::string_view::npos) break;
  }
  return lines;
}

wnPrincipal::wnPrincipal(Program program, QWidget* parent)
    : CompanyReportWindow(std::move(program), false, parent) {
  cmdMostrar = new QPushButton(QStringLiteral("&Mostrar"), Frame5);
  cmdMostrar->setObjectName(QStringLiteral("cmdMostrar"));
  ui::PlaceTwips(cmdMostrar, 60, ButtonTop(2), 795, 315);
  AddReportButton(cmdMostrar);
  connect(cmdMostrar, &QPushButton::clicked, this, [this] { cmdMostrar_Click(); });

  ListaGeneral = new QListWidget(this);
  ListaGeneral->setObjectName(QStringLiteral("ListaGeneral"));
  ui::PlaceTwips(ListaGeneral, 0, 2070, 2715, 1815);
  ListaGeneral->hide();  // below the window's edge: never seen
  // Every line is one line of the same font: the list measures one, not
  // each of the year's lines.
  ListaGeneral->setUniformItemSizes(true);
}

bool wnPrincipal::Load() {
  // Reading the list and writing the report serve the window's events: no
  // input may end the program or copy a report half written meanwhile.
  const ui::LongStep step;
  PrepareWindow(".xls");
  const std::string path = SummaryListPath();
  if (path.empty()) return false;
  const std::string text = Adds::File_ReadBinary(path);
  if (text.empty()) {
    NoServices();
    return false;
  }
  lines_ = ListLines(text);
  ListaGeneral->clear();
  QStringList items;
  items.reserve(static_cast<qsizetype>(lines_.size()));
  for (const std::string& line : lines_) items.append(ui::Q(line));
  ListaGeneral->addItems(items);  // one insertion, not one a line
  FillLabels(lines_.front(), "Desde ", " hasta ");
  ShowAndPaint();
  GenerateReport();
  return true;
}

std::string wnPrincipal::GenerateReport() {
  std::string name;
  int written = -1;
  {
    Hourglass busy;
    const std::string header = lines_.empty() ? std::string() : lines_.front();
    name = ReportFileName(header);
    if (!name.empty()) {
      std::vector<ServiceRecord> services;
      for (size_t i = 1; i < lines_.size(); ++i) {
        std::string line = lines_[i];
        services.push_back(ModOstrevo::LineToService(line, false));
      }
      written = WriteReport(WorkFolder() + name, ReportCells(header, services));
    }
  }
  if (written != 0) {
    ReportNotWritten(name);
    return {};
  }
  OfferReport(name);
  return name;
}

void wnPrincipal::cmdMostrar_Click() {
  const std::string file = ReportFile();
  if (!file.empty()) ui::ShowReportFile(this, WorkFolder() + file);
}

}  // namespace calvaro
