#pragma once
// ToCalvaro's window: as soon as it is up it writes the firm's spreadsheet
// for the summary list, then offers the copies and the opening of the file.
#include <QAbstractListModel>
#include <QListView>
#include <string>
#include <string_view>
#include <vector>

#include "apps/report_generators/report_window/company_report_window.h"
#include "suite_data/read_file_lines.h"

namespace calvaro {

// The summary list's text cut into lines as this program has always cut
// it: every line ended by CR LF; a last line without one is not taken (it
// may be cut short), and a text without any CR LF gives one empty line.
// The lines point into `text`.
ModOstrevo::TextLines ListLines(std::string_view text);

// A list box of text lines (Windows-1252) that it does not copy: each is
// turned into the display's text only when the box shows it.
class LineListBox : public QListView {
 public:
  explicit LineListBox(QWidget* parent);
  // The lines stay the caller's and must outlive their showing.
  void SetLines(const ModOstrevo::TextLines* lines);
  int count() const;

 private:
  class Model : public QAbstractListModel {
   public:
    using QAbstractListModel::QAbstractListModel;
    void SetLines(const ModOstrevo::TextLines* lines);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

   private:
    const ModOstrevo::TextLines* lines_ = nullptr;
  };
  Model model_;
};

class wnPrincipal : public CompanyReportWindow {
  Q_OBJECT

 public:
  explicit wnPrincipal(Program program, QWidget* parent = nullptr);

  QPushButton* cmdMostrar;
  // The summary list's lines, item 0 the header; below the visible area.
  LineListBox* ListaGeneral;

  // The whole start-up, the report included.  False when the program is to
  // end without waiting (the list was missing or empty; the user was told).
  bool Load();

  // Writes the spreadsheet into the working folder and offers it; its bare
  // file name, or empty when none could be written whole (the user was
  // told).
  std::string GenerateReport();

 private:
  void cmdMostrar_Click();

  // The list as read and its lines (the list box shows them; bytes the
  // display cannot hold stay here as they were).
  std::string text_;
  ModOstrevo::TextLines lines_;
};

}  // namespace calvaro
