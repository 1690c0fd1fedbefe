#include "apps/report_generators/report_window/company_report_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>

#include "apps/report_generators/report_names/report_folder.h"
#include "apps/report_generators/report_names/report_names.h"
#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/files/shown_path.h"
#include "core/ini/adds_ini.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/process/own_folder.h"

namespace {

constexpr long kCopy = AddsShell::kCopy;
// Files only, with name mappings: the shell shows its own progress,
// questions and errors.
constexpr long kCopyFlags = AddsShell::kFilesOnly | AddsShell::kWantMappingHandle;

CompanyReportWindow::FolderChooser& Chooser() {
  static CompanyReportWindow::FolderChooser chooser = [](QWidget* owner, const std::string& title,
                                                         const std::string& start) {
    return Adds::Win_BrowseDirectoryDialog(owner, title, start);
  };
  return chooser;
}

void Place(QWidget* w, double left, double top, double width, double height) {
  ui::PlaceTwips(w, left, top, width, height);
}

QGroupBox* Frame(QWidget* parent, const char* name, double l, double t, double w, double h) {
  auto* f = new QGroupBox(parent);
  f->setObjectName(QString::fromLatin1(name));
  Place(f, l, t, w, h);
  return f;
}

QLabel* Label(QWidget* parent, const char* name, const char* text, double l, double t, double w, double h) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  Place(label, l, t, w, h);
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, double l, double t, double w,
                    double h) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  Place(b, l, t, w, h);
  return b;
}

}  // namespace

double CompanyReportWindow::ButtonTop(int row) { return 150 + 330 * row; }

CompanyReportWindow::Program CompanyReportWindow::ThisProgram(int argc, char** argv) {
  Program program;
  // By the program file's native path: Qt's path of it is empty where a
  // name of it is no UTF-8, and a folder of "" would be "\".
  program.name = ospath::ProgramName();
  // The suite form that leads back to this very folder, also where its
  // name is beyond what Windows-1252 spells and a sibling spells the same.
  program.folder = ui::OwnSuiteFolderOrRefuse();
  // The arguments as bytes: Qt's text of one that is no UTF-8 has lost
  // them, and would name another file.
  program.commandLine = reportnames::CommandLine(argc, argv);
  return program;
}

CompanyReportWindow::Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CompanyReportWindow::Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

void CompanyReportWindow::SetFolderChooser(FolderChooser chooser) {
  Chooser() = chooser ? std::move(chooser) : FolderChooser();
  if (!Chooser()) {
    Chooser() = [](QWidget* owner, const std::string& title, const std::string& start) {
      return Adds::Win_BrowseDirectoryDialog(owner, title, start);
    };
  }
}

CompanyReportWindow::CompanyReportWindow(Program program, bool boldName, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), program_(std::move(program)) {
  setObjectName(QStringLiteral("wnPrincipal"));
  setWindowTitle(QStringLiteral("Generador de Reportes"));
  // Taller than the strip was first drawn: its frames follow each other
  // without covering one another, the button column as tall as the strip.
  ui::FixClientSizeTwips(this, 4140, kHeight);

  Frame1 = Frame(this, "Frame1", 30, 0, 3165, 450);
  LabelNombreCia = Label(Frame1, "LabelNombreCia", "NombreCIA", 30, 60, 2985, 345);
  LabelNombreCia->setAlignment(Qt::AlignCenter);
  QFont nameFont(QStringLiteral("MS Sans Serif"));
  nameFont.setPointSizeF(13.5);
  nameFont.setBold(boldName);
  LabelNombreCia->setFont(nameFont);
  // The creation time and the count do not both fit on one row beside the
  // buttons: each takes a row of its own, the count in the free row above
  // the period's.
  Frame4 = Frame(this, "Frame4", 30, 465, 3165, 345);
  LabelFechaCreacion = Label(Frame4, "LabelFechaCreacion", "Generado el W", 30, 120, 3090, 195);
  Frame3 = Frame(this, "Frame3", 30, 825, 3165, 345);
  LabelCantidadServicios = Label(Frame3, "LabelCantidadServicios", "Cantidad: X", 30, 120, 3090, 195);
  Frame2 = Frame(this, "Frame2", 30, 1185, 3165, 345);
  LabelRangoFechas = Label(Frame2, "LabelRangoFechas", "Desde el Y al Z", 30, 120, 3030, 195);
  Frame5 = Frame(this, "Frame5", 3210, 0, 915, kHeight);
  cmdDiskette = Button(Frame5, "cmdDiskette", "&Diskette", 60, ButtonTop(0), 795, 315);
  cmdFichero = Button(Frame5, "cmdFichero", "&Fichero", 60, ButtonTop(1), 795, 315);
  cmdSalir = Button(Frame5, "cmdSalir", "&Salir", 60, ButtonTop(3), 795, 315);
  cmdSalir->setProperty("Tag", QString());
  AddReportButton(cmdDiskette);
  AddReportButton(cmdFichero);

  connect(cmdDiskette, &QPushButton::clicked, this, [this] { cmdDiskette_Click(); });
  connect(cmdFichero, &QPushButton::clicked, this, [this] { cmdFichero_Click(); });
  connect(cmdSalir, &QPushButton::clicked, this, [this] { cmdSalir_Click(); });
}

void CompanyReportWindow::AddReportButton(QPushButton* button) {
  // A copy before the report is complete would copy half a file, or none.
  button->setEnabled(false);
  reportButtons_.push_back(button);
}

std::string CompanyReportWindow::ReportFile() const { return ui::S(cmdSalir->property("Tag").toString()); }

void CompanyReportWindow::PrepareWindow(const char* reportExtension) {
  move(0, 0);
  setWindowTitle(ui::Q(program_.name));
  QGuiApplication::setApplicationDisplayName(ui::Q(program_.name));
  AddsIni::SetExecutableName(program_.name);  // the family of its named settings
  Adds::Form_RemoveMenu(this, 6);
  Adds::Zentarro_AgregarAboutEnMenu(this);
  LabelNombreCia->setText(ui::Q(program_.name));
  workFolder_ = program_.folder + (Adds::Shared().Win_InDevelopment() ? "\\..\\..\\Cias\\" : "\\");
  reportnames::DeleteReportFiles(workFolder_, reportExtension);
}

std::optional<std::string> CompanyReportWindow::SummaryListPath() {
  if (reportnames::SummaryListName(program_.commandLine).empty()) {
    // Only a file of the working folder is read: a name that points
    // elsewhere is refused.
    ui::MessageBox(this,
                   win1252::FromUtf8("El nombre de la lista de servicios no es válido: ") +
                       ospath::FromNative(program_.commandLine) + "\r\n" +
                       win1252::FromUtf8("El módulo se cerrará."),
                   ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    End();
    return std::nullopt;
  }
  // A working folder that does not resolve holds no list: "" names none.
  return reportnames::SummaryListFile(ospath::Native(workFolder_), program_.commandLine);
}

void CompanyReportWindow::NoServices() {
  ui::MessageBox(this,
                 win1252::FromUtf8("No se encontraron Servicios para procesar. El módulo se cerrará.") +
                     "\r\nRevise si su reporte no era nulo",
                 ui::MsgButtons::Ok, ui::MsgIcon::Information);
  End();
}

void CompanyReportWindow::FillLabels(const std::string& headerLine, const char* from, const char* to) {
  const reportnames::HeaderTexts t = reportnames::ReadHeaderTexts(headerLine);
  LabelFechaCreacion->setText(ui::Q("Generado el " + t.created));
  LabelRangoFechas->setText(ui::Q(std::string(from) + t.periodStart + to + t.periodEnd));
  LabelCantidadServicios->setText(ui::Q("Cantidad: " + t.count));
}

void CompanyReportWindow::ShowAndPaint() {
  show();
  pump::ProcessEvents();
  pump::ProcessEvents();
}

void CompanyReportWindow::OfferReport(const std::string& fileName) {
  cmdSalir->setProperty("Tag", ui::Q(fileName));
  for (QPushButton* b : reportButtons_) b->setEnabled(true);
  // The keys start on the first button.  While the report was written
  // "&Salir" was the one button that could take them, and a Space meant
  // for the window would have ended the program.
  if (QWidget* f = focusWidget(); !f || f == cmdSalir) cmdDiskette->setFocus();
}

void CompanyReportWindow::ReportNotWritten(NoReport why, const std::string& fileName) {
  cmdSalir->setProperty("Tag", QString());
  for (QPushButton* b : reportButtons_) b->setEnabled(false);
  const std::string report = ospath::ShownPath(workFolder_ + fileName);
  std::string what;
  switch (why) {
    case NoReport::kNoDates:
      what = win1252::FromUtf8("El encabezado de la lista de servicios no trae las fechas del reporte.");
      break;
    case NoReport::kNotWritten:
      what = "No se pudo grabar completo el reporte " + report + ".";
      break;
    case NoReport::kTotalAboveRange:
      what = "No se pudo grabar el reporte " + report +
             win1252::FromUtf8(": su TOTAL (SubTotal más IVA) supera el mayor importe que puede escribirse.");
      break;
    case NoReport::kTotalBelowRange:
      what = "No se pudo grabar el reporte " + report +
             win1252::FromUtf8(
                 ": su TOTAL (SubTotal más IVA) es menor que el menor importe que puede escribirse.");
      break;
  }
  ui::MessageBox(this, what + "\r\n" + win1252::FromUtf8("No hay reporte para copiar."), ui::MsgButtons::Ok,
                 ui::MsgIcon::Critical);
}

void CompanyReportWindow::CopyReportTo(const std::string& folder) {
  const std::string file = ReportFile();
  if (file.empty()) return;
  Adds::File_Operacion(this, kCopy, kCopyFlags, workFolder_ + file, folder);
}

void CompanyReportWindow::cmdDiskette_Click() {
  // A drive whose folder is not there (no medium mounted) is no drive: the
  // copy would otherwise make a file in place of the missing folder.
  const std::string drive = ospath::Native("A:\\");
  if (!drive.empty() && !osfile::IsDir(drive)) {
    ui::MessageBox(this,
                   "No se puede copiar " + ospath::ShownPath(workFolder_ + ReportFile()) +
                       win1252::FromUtf8(": la unidad o la carpeta de destino no está disponible."),
                   ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    return;
  }
  CopyReportTo("A:");
}

void CompanyReportWindow::cmdFichero_Click() {
  std::string start = Adds::Shared().Var_VariableGet("Mirlento");
  if (start.empty()) start = program_.folder;
  std::optional<std::string> chosen = Chooser()(this, "Grabar en", start);
  if (!chosen || chosen->empty()) return;
  CopyReportTo(*chosen);
}

void CompanyReportWindow::cmdSalir_Click() { End(); }

void CompanyReportWindow::End() {
  ended_ = true;
  close();
  QCoreApplication::quit();
}
