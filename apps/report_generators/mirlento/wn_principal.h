#pragma once
// Mirlento's only window: the profile list that offers the report, the
// summary list's header, the copy-name scheme and the copy and show
// buttons.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/report_generators/excel_file/excel_file.h"
#include "apps/report_generators/mirlento/logic/report_fields.h"

class QComboBox;
class QLabel;
class QPushButton;
class Dialog;

class wnPrincipal : public QWidget {
  Q_OBJECT
 public:
  // `programFolder`: the folder of the program (suite text, no final "\").
  explicit wnPrincipal(std::string programFolder, QWidget* parent = nullptr);
  ~wnPrincipal() override;

  // The start-up, from the command line (the arguments' bytes, as the
  // system gave them) to the waiting window.
  void Start(const std::string& commandLine);

  // Reports the field dictionary and the profile lists.
  void Fields_LoadDictionary();
  void LoadPerfilesList();
  void SavePerfilesList();
  // Writes the report of the current profile; its file name, or "".
  std::string GenerateReport();

  void ComboPerfil_Click();
  void ComboTipoNombre_Click();
  void cmdFichero_Click();
  void cmdMostrar_Click();
  void cmdSeleccionCampos_Click();
  void cmdSalir_Click();

  QComboBox* ComboPerfil = nullptr;
  QLabel* LabelFechaCreacion = nullptr;
  QLabel* LabelRangoFechas = nullptr;
  QLabel* LabelCantidadServicios = nullptr;
  QComboBox* ComboTipoNombre = nullptr;
  QPushButton* cmdFichero = nullptr;
  QPushButton* cmdMostrar = nullptr;
  QPushButton* cmdSeleccionCampos = nullptr;
  QPushButton* cmdSalir = nullptr;
  Dialog* ProfileDialog() const { return dialog_; }

  std::vector<std::string> ListaGeneral;
  std::vector<std::string> FieldsOstrevo;
  std::string WorkFolder;
  // The report's name (Tag of cmdSalir) and full path (Tag of cmdFichero).
  std::string ReportName;
  std::string ReportPath;

  // Seams for the tests: the start-up pause, the end of the program, the
  // folder dialog and the start of the viewer.  Paths handed to the viewer
  // and to the desktop are native.
  double StartPause = 3.0;
  std::function<void()> EndProgram;
  std::function<std::string(const std::string& title, const std::string& start)> AskFolder;
  std::function<bool(const std::string& viewer, const std::string& file)> StartViewer;
  // False when nothing can open the file; else `failed` may run later.
  std::function<bool(const std::string& file, std::function<void()> failed)> OpenWithDesktop;

 private:
  std::string SettingsFamily() const;
  void SelectProfile(int position);

  std::string programFolder_;
  ExcelFile XLSFile;
  std::unique_ptr<mirlento::ReportProfiles> profiles_;
  Dialog* dialog_ = nullptr;
};
