#pragma once
// wnPrincipalList: Pellamar's main window.  Search fields, the list of
// found services with the parallel list of their service lines, the price
// and service groups, and the buttons for the company reports, the users
// and the exit.
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/reports_admin/access_control.h"
#include "apps/reports_admin/logic/history_search.h"
#include "suite_data/service_file.h"
#include "ui_helpers/view/qt_view.h"

// A line of ListPreServicio carries its service file as the search found it:
// a pointer and a place, which the line's data holds without a room of its own.
Q_DECLARE_TYPEINFO(ModOstrevo::FoundServiceFile, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(ModOstrevo::FoundServiceFile)

class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;

class wnPrincipalList : public QWidget {
  Q_OBJECT
 public:
  explicit wnPrincipalList(QWidget* parent = nullptr);
  ~wnPrincipalList() override;

  // The start-up steps, the window shown at their end.  False when the
  // program must end (a failed login, a missing right); the reserved list
  // file is removed then too.
  bool Start();

  // One ServiceLine per line of ListPreServicio, same order (item i + 1 of
  // the 1-based list is ListServicio[i]).
  std::vector<std::string> ListServicio;
  // This run's summary list file (no folder), reserved at start-up.
  std::string TmpFileUnique;
  // The access control, created at its first use.
  AccessControl& Acceso();

  // The service file of line `row` of ListPreServicio, as the search found
  // it (or as the last save from the line left it): every read and save of
  // the line goes to that file.  None for a service of a day file, or past
  // the list.  The line carries it, so it moves and goes with the line.
  std::optional<ModOstrevo::FoundServiceFile> FoundFileOf(int row) const;
  void SetFoundFile(int row, const ModOstrevo::FoundServiceFile& file);

  void ScanServicios(std::optional<std::string> slSeekEmpresa = std::nullopt,
                     std::optional<std::string> slSeekPatente = std::nullopt,
                     std::optional<std::string> slSeekMovil = std::nullopt);
  void ListPreServicio_Click();

  void cmdBuscar_Click();
  void cmdLimpiar_Click();
  void cmdSalir_Click();
  void cmdAdministrarUsuarios_Click();
  void cmdDisketteCia_Click();

  // The full path of the summary list file, as suite text (for messages).
  std::string SummaryListPath() const;
  // The summary list file as the reservation made it: its native path,
  // which every write and the deletion at the end use ("" when none was
  // reserved).
  const std::string& SummaryListNative() const { return listFileNative_; }
  // The filters of the search that filled the list (none before a search).
  struct SearchHeader {
    pellamar::CivilDate first, last;
    std::string company, plate, mobile;
  };
  const std::optional<SearchHeader>& LastSearch() const { return lastSearch_; }
  // Writes the summary list of the current list; false when not written.
  bool WriteSummaryList();

  view::Window& View() { return view_; }
  // The message of the last search's failures ("" when none).
  const std::string& LastSearchError() const { return lastSearchError_; }

 signals:
  // The found lists are being filled anew, whatever started the search.
  void searchStarted();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void BuildLayout();
  // The size the window opens at: all of its content, within the work area.
  QSize DesignedSize() const;
  bool ReserveListFile();
  bool SetUpAccess();
  void FillCompanyList();
  void FillMobileLists();
  void ClearServiceBoxes();
  // The search row's company, plate and mobile as typed; nothing once the
  // user was told which box holds a character no service file can hold,
  // and that box has the focus.
  std::optional<std::array<std::string, 3>> TypedCriteria();
  void ListDoubleClick();
  // The drop-down list of a search box: opened by the keyboard's way into
  // the box and by the Enter chain; keys typed while it is open.
  void OpenList(QComboBox* c);
  // The item of an opening list that is highlighted: the one the box holds.
  static void HighlightHeldItem(QComboBox* c);
  // The focus that the Enter chain moves on to a box of the search row.
  static void FocusFromEnter(QWidget* w);
  bool ListKey(QComboBox* c, QKeyEvent* k);
  // An item that a list makes current by itself is not shown as chosen.
  static void KeepUnchosenUnhighlighted(QComboBox* c);
  // Enter in a search box (its list closed or just closed): the next box
  // of the chain takes the focus, or the search runs after the last one.
  void EnterChainFrom(QComboBox* c);
  // The unload steps; each runs once and on its own.
  void Unload();
  void DeleteListFile();

  ui::QtWindow view_;
  std::unique_ptr<AccessControl> acceso_;
  std::optional<SearchHeader> lastSearch_;
  std::string lastSearchError_;
  bool unloaded_ = false;
  bool listFileReserved_ = false;
  std::string listFileNative_;

  QScrollArea* scroll_ = nullptr;
  QDateEdit* seekFechaIni_ = nullptr;
  QDateEdit* seekFechaFin_ = nullptr;
  QComboBox* seekEmpresa_ = nullptr;
  QLineEdit* seekPatente_ = nullptr;
  QComboBox* seekMovil_ = nullptr;
  QRadioButton* optPrecio_[3] = {};
  QListWidget* listPreServicio_ = nullptr;
  QGroupBox* frameListado_ = nullptr;
  QPushButton* cmdAsignar_ = nullptr;
  QPushButton* cmdAdministrarUsuarios_ = nullptr;
};
