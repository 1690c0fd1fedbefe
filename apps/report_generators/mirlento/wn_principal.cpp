#include "apps/report_generators/mirlento/wn_principal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "apps/report_generators/mirlento/logic/copy_names.h"
#include "apps/report_generators/mirlento/logic/report_sheet.h"
#include "apps/report_generators/mirlento/profile_dialog.h"
#include "apps/report_generators/report_names/report_names.h"
#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/files/shown_path.h"
#include "suite_data/read_file_lines.h"
#include "suite_data/suite_config.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/long_step.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/base/window_action.h"
#include "ui_helpers/browse/browse_dialog.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/process/process.h"

using ui::Q;
using ui::S;

namespace {

const char kCrLf[] = "\r\n";

void Busy(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace

wnPrincipal::wnPrincipal(std::string programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), programFolder_(std::move(programFolder)) {
  setObjectName("wnPrincipal");
  // Pellamar finds the window by its caption, the program's name.
  setWindowTitle(Q(AddsIni::ExecutableName()));
  // The window's size is fixed; its controls lie at their places in twips,
  // as the other report programs' windows: the two lists side by side, the
  // list's header under them, the buttons in a column on the right.  The
  // name box shows the chosen scheme whole, however wide the font draws
  // it: it, its frame, the header under it and the window grow by what the
  // longest scheme needs beyond the box's drawn width.
  auto frame = [this](const char* name, const char* title, double l, double t, double w, double h) {
    auto* f = new QGroupBox(Q(W(title)), this);
    f->setObjectName(name);
    ui::PlaceTwips(f, l, t, w, h);
    return f;
  };
  auto* perfil = frame("FramePerfil", "Perfil:", 30, 0, 1560, 555);
  ComboPerfil = new QComboBox(perfil);
  ComboPerfil->setObjectName("ComboPerfil");
  ui::PlaceTwips(ComboPerfil, 60, 195, 1440, 315);
  auto* nombre = frame("FrameTipoNombre", "Nombre de Archivo:", 1605, 0, 1590, 555);
  ComboTipoNombre = new QComboBox(nombre);
  ComboTipoNombre->setObjectName("ComboTipoNombre");
  for (const std::string& s : mirlento::NameSchemes()) ComboTipoNombre->addItem(Q(s));
  ComboTipoNombre->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  const double wider = std::max(0.0, ComboTipoNombre->sizeHint().width() * ui::TwipsPerPixelX() - 1470);
  ui::FixClientSizeTwips(this, 4140 + wider, 1380);
  ui::PlaceTwips(nombre, 1605, 0, 1590 + wider, 555);
  ui::PlaceTwips(ComboTipoNombre, 60, 195, 1470 + wider, 315);
  ComboTipoNombre->setCurrentIndex(-1);
  // Its list shows the schemes whole.
  ComboTipoNombre->view()->setMinimumWidth(ComboTipoNombre->view()->sizeHintForColumn(0) +
                                           2 * ComboTipoNombre->view()->frameWidth());

  auto* datos = frame("FrameDatos", "", 30, 555, 3165 + wider, 810);
  auto label = [datos, wider](const char* name, const char* text, double top) {
    auto* l = new QLabel(Q(text), datos);
    l->setObjectName(name);
    ui::PlaceTwips(l, 60, top, 3045 + wider, 195);
    return l;
  };
  LabelFechaCreacion = label("LabelFechaCreacion", "Generado el W", 90);
  LabelRangoFechas = label("LabelRangoFechas", "Desde el Y al Z", 330);
  LabelCantidadServicios = label("LabelCantidadServicios", "Cantidad: X", 570);

  // The button column from the window's top edge down, its buttons where
  // they were drawn.
  auto* botones = frame("FrameBotones", "", 3210 + wider, 0, 915, 1380);
  auto button = [botones](const char* name, const char* caption, double top) {
    auto* b = new QPushButton(Q(caption), botones);
    b->setObjectName(name);
    ui::PlaceTwips(b, 60, top, 795, 285);
    return b;
  };
  cmdFichero = button("cmdFichero", "&Fichero", 90);
  cmdMostrar = button("cmdMostrar", "&Mostrar", 390);
  cmdSeleccionCampos = button("cmdSeleccionCampos", "&Campos", 690);
  cmdSalir = button("cmdSalir", "&Salir", 990);

  EndProgram = [] { std::exit(0); };
  AskFolder = [this](const std::string& title, const std::string& start) {
    return BrowseDialog::BrowseForFolder(this, title, start, 0);
  };
  StartViewer = [](const std::string& viewer, const std::string& file) {
    pid_t pid = ui::Spawn(viewer, {viewer, file});
    if (pid < 0) return false;
    ui::ReapLater(pid);
    return true;
  };
  OpenWithDesktop = [](const std::string& file, std::function<void()> failed) {
    return ui::OpenDocument(file, std::move(failed));
  };

  connect(ComboPerfil, qOverload<int>(&QComboBox::activated), this, [this] { ComboPerfil_Click(); });
  connect(ComboTipoNombre, qOverload<int>(&QComboBox::activated), this, [this] { ComboTipoNombre_Click(); });
  connect(cmdFichero, &QPushButton::clicked, this, [this] { cmdFichero_Click(); });
  connect(cmdMostrar, &QPushButton::clicked, this, [this] { cmdMostrar_Click(); });
  connect(cmdSeleccionCampos, &QPushButton::clicked, this, [this] { cmdSeleccionCampos_Click(); });
  connect(cmdSalir, &QPushButton::clicked, this, [this] { cmdSalir_Click(); });
}

wnPrincipal::~wnPrincipal() = default;

std::string wnPrincipal::SettingsFamily() const { return AddsIni::ExecutableName(); }

void wnPrincipal::Fields_LoadDictionary() {
  // The dialog is made once (hidden) and stays; the dictionary is the
  // captions of its check boxes.
  if (!profiles_)
    profiles_ = std::make_unique<mirlento::ReportProfiles>(Adds::Shared(), SettingsFamily(),
                                                           mirlento::FieldCaptions());
  if (!dialog_) dialog_ = new Dialog(*profiles_, this);
  FieldsOstrevo = dialog_->CheckCaptions();
}

void wnPrincipal::LoadPerfilesList() {
  const std::vector<std::string> names = profiles_->LoadNames();
  {
    QSignalBlocker block(ComboPerfil);
    ComboPerfil->clear();
    for (const std::string& n : names) ComboPerfil->addItem(Q(n));
    ComboPerfil->setCurrentIndex(-1);
  }
  dialog_->SetNames(names);
}

void wnPrincipal::SavePerfilesList() {
  if (!profiles_->SaveNames(dialog_->Names()))
    ui::MessageBox(this, W("Hay más de 20 perfiles: la lista de perfiles no se grabó."), ui::MsgButtons::Ok,
                   ui::MsgIcon::Information);
}

void wnPrincipal::SelectProfile(int position) {
  if (position < 0 || position >= ComboPerfil->count()) return;
  {
    QSignalBlocker block(ComboPerfil);
    ComboPerfil->setCurrentIndex(position);
  }
  ComboPerfil_Click();
}

void wnPrincipal::Start(const std::string& commandLine) {
  // The start-up waits and reads the list serving the window's events: no
  // input may choose a profile or end the program before the list is read.
  const ui::LongStep step;
  show();
  hide();
  setEnabled(false);
  move(0, 0);
  setWindowTitle(Q(AddsIni::ExecutableName()));
  Adds::Form_RemoveMenu(this, 6);
  Adds::Zentarro_AgregarAboutEnMenu(this);

  // Up to the clean-up a failing step is logged and passed over.
  ui::BestEffort("Iniciar Mirlento", [this] {
    pump::ProcessEvents();
    Adds::DateTime_PausaTimer(StartPause);
  });
  Fields_LoadDictionary();
  const int scheme = profiles_->RememberedPosition("Tipo Nombre");
  if (scheme >= 0 && scheme < ComboTipoNombre->count()) {
    ComboTipoNombre->setCurrentIndex(scheme);
    ComboTipoNombre_Click();
  }
  LoadPerfilesList();
  show();
  pump::ProcessEvents();
  update();
  cmdFichero->setEnabled(false);
  Busy(true);
  ui::BestEffort("Leer la configuracion", [this] {
    std::string root;
    if (Adds::Shared().Win_InDevelopment()) {
      root = programFolder_ + "\\..\\..\\";
      WorkFolder = programFolder_ + "\\..\\..\\Cias\\";
    } else {
      root = programFolder_ + "\\..\\";
      WorkFolder = programFolder_ + "\\";
    }
    ModOstrevo::LoadConfig(root, ModOstrevo::ConfigReader::Mirlento);
  });
  mirlento::DeleteOwnReports(WorkFolder);

  // Only a bare file name of the working folder is read: the file of the
  // command line's own bytes.
  const std::string list = reportnames::SummaryListFile(ospath::Native(WorkFolder), commandLine);
  ListaGeneral =
      list.empty() ? std::vector<std::string>{} : ModOstrevo::ReadFileLines(list, osfile::PathForm::Native);
  if (ListaGeneral.empty()) {
    Busy(false);
    ui::MessageBox(this,
                   W("No se encontraron Servicios para procesar. El módulo se cerrará.") + kCrLf +
                       "Revise si su reporte no era nulo",
                   ui::MsgButtons::Ok, ui::MsgIcon::Information);
    EndProgram();
    return;
  }
  std::string header = ListaGeneral.front();
  const std::string created = Adds::Var_GetPart(header, "\t", true);
  const std::string start = Adds::Var_GetPart(header, "\t", true);
  const std::string end = Adds::Var_GetPart(header, "\t", true);
  for (int i = 0; i < 3; ++i) Adds::Var_GetPart(header, "\t", true);
  LabelFechaCreacion->setText(Q("Generado el " + mirlento::ReportDate(mirlento::StampToDate(created), true)));
  LabelRangoFechas->setText(Q("Desde el " + mirlento::ReportDate(mirlento::StampToDate(start)) +
                              " hasta el " + mirlento::ReportDate(mirlento::StampToDate(end))));
  LabelCantidadServicios->setText(Q("Cantidad: " + header));
  show();
  pump::ProcessEvents();
  pump::ProcessEvents();

  SelectProfile(profiles_->RememberedPosition("Tipo Perfil"));
  Busy(false);
  cmdFichero->setEnabled(true);
  setVisible(true);
  setEnabled(true);
  // The window was disabled while its question had the keys: none of its
  // controls holds the focus it gets back.  It goes to the first one, as
  // at any start.
  if (!focusWidget()) ComboPerfil->setFocus();
  update();
}

void wnPrincipal::ComboPerfil_Click() {
  const int idx = ComboPerfil->currentIndex();
  if (idx < 0) return;
  profiles_->RememberPosition("Tipo Perfil", idx);
  if (dialog_->ComboPerfil->currentIndex() != idx) {
    dialog_->ComboPerfil->setCurrentIndex(idx);
  } else {
    dialog_->ComboPerfil_Click();
  }
  const std::string name = S(ComboPerfil->itemText(idx));
  if (ui::MessageBox(this, "Desea generar el reporte " + name + "?", ui::MsgButtons::YesNo,
                     ui::MsgIcon::Question, "", ui::MsgResult::Yes) != ui::MsgResult::Yes)
    return;
  ReportName = GenerateReport();
}

std::string wnPrincipal::GenerateReport() {
  // Writing the report serves the window's events: no input may start a
  // second report into the same file, or end the program, meanwhile.
  const ui::LongStep step;
  cmdFichero->setEnabled(false);
  cmdMostrar->setEnabled(false);
  Busy(true);
  const int idx = ComboPerfil->currentIndex();
  const std::string profile = idx < 0 ? std::string() : S(ComboPerfil->itemText(idx));
  const std::vector<int> selected = idx < 0 ? std::vector<int>{} : profiles_->SelectedFields(profile);
  const mirlento::ReportResult r = mirlento::GenerateReportFile(XLSFile, WorkFolder, ListaGeneral, selected);
  Busy(false);
  auto info = [this](const std::string& text) {
    ui::MessageBox(this, text, ui::MsgButtons::Ok, ui::MsgIcon::Information);
  };
  switch (r.status) {
    case mirlento::ReportStatus::Written:
      ReportPath = r.path;
      cmdFichero->setEnabled(true);
      cmdMostrar->setEnabled(true);
      return r.name;
    case mirlento::ReportStatus::OldFileInUse:
      info(std::string("El fichero anterior no pudo eliminarse.") + kCrLf +
           "Verifique no tener abierta una copia del mismo");
      break;
    case mirlento::ReportStatus::NoFields:
      info(W("No hay campos que mostrar. Cree un perfil haciendo click en el botón 'Campos'."));
      return "";
    case mirlento::ReportStatus::BadHeader:
      info(W(
          "El resumen de servicios no trae las fechas de creación y del período: no se generó el reporte."));
      break;
    case mirlento::ReportStatus::NotWritten:
      // The earlier report of this list is gone and the new one is not
      // whole: nothing may be copied or shown as if it were the report.
      ReportPath.clear();
      info("El reporte no pudo grabarse completo en " + ospath::ShownPath(WorkFolder) + "." + kCrLf +
           "Verifique el espacio libre y los permisos de la carpeta.");
      break;
  }
  cmdFichero->setEnabled(true);
  cmdMostrar->setEnabled(true);
  return "";
}

void wnPrincipal::ComboTipoNombre_Click() {
  profiles_->RememberPosition("Tipo Nombre", ComboTipoNombre->currentIndex());
}

void wnPrincipal::cmdFichero_Click() {
  if (ReportName.empty()) {
    ui::MessageBox(this, "El reporte no pudo generarse!.", ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    return;
  }
  const std::string base = mirlento::CopyBaseName(ReportName, S(ComboTipoNombre->currentText()));
  std::string start = Adds::Shared().Var_VariableGet("Mirlento", SettingsFamily());
  if (start.empty()) start = programFolder_;
  std::string folder = AskFolder("Grabar planilla en:", start);
  if (folder.empty()) return;
  Adds::Shared().Var_VariableSet("Mirlento", folder, SettingsFamily());
  folder = mirlento::WithFinalSeparator(folder);
  const std::string target = mirlento::FreeCopyPath(
      folder, base, [](const std::string& p) { return osfile::Exists(p); }, [] { pump::ProcessEvents(); });
  FileOperationUi fui;
  fui.error = [this](const std::string& message) {
    ui::MessageBox(this, message, ui::MsgButtons::Ok, ui::MsgIcon::Critical);
  };
  Adds::File_Operacion(Adds::kCopy, Adds::kFilesOnly | Adds::kWantMappingHandle, WorkFolder + ReportName,
                       target, fui);
}

void wnPrincipal::cmdMostrar_Click() {
  if (ReportPath.empty() || ReportName.empty()) {
    ui::MessageBox(this, "El reporte no pudo generarse!.", ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    return;
  }
  std::string viewer = ui::ResolveProgram("..\\spread32.exe");
  if (viewer.empty()) viewer = ui::ResolveProgram(".\\spread32.exe");
  if (viewer.empty()) {
    ui::ShowReportFile(this, ReportPath, OpenWithDesktop);
    return;
  }
  const std::string copy = mirlento::ViewerCopyPath(WorkFolder, ReportName);
  std::error_code ec;
  const std::string from = ospath::Native(ReportPath), to = ospath::Native(copy);
  if (from.empty() || to.empty() ||
      !std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec)) {
    ui::MessageBox(this, "No se pudo copiar el reporte para mostrarlo en " + ospath::ShownPath(copy) + ".",
                   ui::MsgButtons::Ok, ui::MsgIcon::Information);
    return;
  }
  // The viewer is another program of this machine: it gets the native path.
  if (!StartViewer(viewer, to))
    ui::MessageBox(this, "No se pudo iniciar el visor " + ospath::ShownNativePath(viewer) + ".",
                   ui::MsgButtons::Ok, ui::MsgIcon::Information);
}

void wnPrincipal::cmdSeleccionCampos_Click() {
  dialog_->exec();
  const int pos = dialog_->ComboPerfil->currentIndex();
  SavePerfilesList();
  LoadPerfilesList();
  if (pos >= 0) SelectProfile(pos);
}

void wnPrincipal::cmdSalir_Click() { EndProgram(); }
