/*
 * Reads a summary list, shows it in a window and writes a spreadsheet of it as part of the
 * start-up. Load takes the file's bytes into text_, ListLines cuts them into lines_, and both the
 * hidden list box and GenerateReport work from those lines without copying them. So text_ must
 * stay unchanged while lines_ is in use, and lines_ while the box shows it. GenerateReport names
 * the file from the header line and either offers it or tells why there is none.
 */
#include "apps/report_generators/to_calvaro/calvaro_window.h"

#include <QApplication>

#include "apps/report_generators/to_calvaro/logic/calvaro_report.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/long_step.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/process/process.h"

namespace calvaro {
// "a\r\nb\r\nc" adds the ends 1 and 4 and drops "c". The search for a next CR LF at the foot of
// the loop means that the branch for none found is reached only on the first pass. An empty text
// gives no lines at all.
ModOstrevo::TextLines ListLines(std::string_view text) {
  ModOstrevo::TextLines lines(text);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.Add(0);  // the text's first line, empty
      break;
    }
    lines.Add(end);
    pos = end + 2;
    if (text.find("\r\n", pos) == std::string_view::npos) break;
  }
  return lines;
}

// The model is a member and also a child of the box: it is destroyed before the QListView base,
// and so leaves the child list before the base deletes its children.
LineListBox::LineListBox(QWidget* parent) : QListView(parent), model_(this) { setModel(&model_); }

void LineListBox::SetLines(const ModOstrevo::TextLines* lines) { model_.SetLines(lines); }

int LineListBox::count() const { return model_.rowCount(); }

void LineListBox::Model::SetLines(const ModOstrevo::TextLines* lines) {
  // The reset makes the view forget its rows, needed even when the same pointer comes back with
  // other lines behind it.
  beginResetModel();
  lines_ = lines;
  endResetModel();
}

int LineListBox::Model::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row of this flat list, and rows have no children.
  return parent.isValid() || !lines_ ? 0 : static_cast<int>(lines_->size());
}

QVariant LineListBox::Model::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !lines_ || index.row() < 0 ||
      static_cast<size_t>(index.row()) >= lines_->size())
    return {};
  return ui::Q((*lines_)[static_cast<size_t>(index.row())]);
}

wnPrincipal::wnPrincipal(Program program, QWidget* parent)
    : CompanyReportWindow(std::move(program), false, parent) {
  cmdMostrar = new QPushButton(QStringLiteral("&Mostrar"), Frame5);
  cmdMostrar->setObjectName(QStringLiteral("cmdMostrar"));
  ui::PlaceTwips(cmdMostrar, 60, ButtonTop(2), 795, 315);
  AddReportButton(cmdMostrar);
  // The column is read from top to bottom: "&Mostrar" comes between
  // "&Fichero" and "&Salir", made before it.
  QWidget::setTabOrder(cmdFichero, cmdMostrar);
  QWidget::setTabOrder(cmdMostrar, cmdSalir);
  connect(cmdMostrar, &QPushButton::clicked, this, [this] { cmdMostrar_Click(); });

  ListaGeneral = new LineListBox(this);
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
  const std::optional<std::string> path = SummaryListPath();
  if (!path) return false;
  // The box lets go of lines_ before it is cleared, and lines_ is cleared before text_, which it
  // points into, is read anew.
  ListaGeneral->SetLines(nullptr);
  lines_.clear();
  osfile::ReadNative(*path, text_);
  if (text_.empty()) {
    NoServices();
    return false;
  }
  // A text that is not empty gives at least one line, so front() below has a header to return.
  lines_ = ListLines(text_);
  ListaGeneral->SetLines(&lines_);
  FillLabels(std::string(lines_.front()), "Desde ", " hasta ");
  ShowAndPaint();
  // The result is not looked at: when no report could be written the user has been told, and the
  // window stays open.
  GenerateReport();
  return true;
}

std::string wnPrincipal::GenerateReport() {
  const std::string name = ReportFileName(lines_.empty() ? std::string_view() : lines_.front());
  if (name.empty()) {
    ReportNotWritten(NoReport::kNoDates);
    return {};
  }
  // The lambda ends the hourglass before the switch offers the report or shows a message.
  const ListReport written = [&] {
    Hourglass busy;
    return WriteListReport(WorkFolder() + name, lines_);
  }();
  switch (written) {
    case ListReport::kWritten:
      OfferReport(name);
      return name;
    case ListReport::kNotWritten:
      ReportNotWritten(NoReport::kNotWritten, name);
      break;
    case ListReport::kTotalAboveRange:
      ReportNotWritten(NoReport::kTotalAboveRange, name);
      break;
    case ListReport::kTotalBelowRange:
      ReportNotWritten(NoReport::kTotalBelowRange, name);
      break;
  }
  return {};
}

void wnPrincipal::cmdMostrar_Click() {
  const std::string file = ReportFile();
  // The folder and the bare name are joined as they stand, with no separator put between them.
  if (!file.empty()) ui::ShowReportFile(this, WorkFolder() + file);
}

}  // namespace calvaro
