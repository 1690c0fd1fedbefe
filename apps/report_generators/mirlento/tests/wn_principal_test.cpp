/*
 * Runs the report window against a temporary installation, with lists and profiles written
 * beforehand and the saved settings, files and message boxes checked afterwards. The fixture makes
 * the program folder and hands out windows whose end of program is counted instead of carried out.
 * Message scripts answer the boxes in turn and record what was shown, while some tests drive real
 * boxes, viewers or folder dialogs. Because the field dialog blocks its caller, its clicks are
 * queued on a timer before the button that opens it is pressed.
 */
#include "apps/report_generators/mirlento/wn_principal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "apps/report_generators/mirlento/profile_dialog.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/os_path.h"
#include "suite_data/service_line.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/caption_fit.h"
#include "test_support/gui/document_opener.h"
#include "test_support/gui/folder_dialog_answer.h"
#include "test_support/gui/message_box_keys.h"
#include "test_support/gui/pump_input.h"
#include "test_support/gui/typed_answers.h"
#include "test_support/gui/wait.h"
#include "test_support/sibling_folders.h"
#include "test_support/temp_dir.h"
#include "test_support/xls_reader.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"

namespace fs = std::filesystem;
using ui::MsgResult;

namespace {

// Tab-separated: creation stamp, start and end of the range, three empty fields and the count of
// services. The count is fixed at 12 whatever the list holds, which shows where the label takes it
// from.
const std::string kHeader = "20101018175245\t20101001000000\t20101031235959\t\t\t\t12";
// The report's name joins the header's first three fields: creation, then start and end of the
// range.
const std::string kName = "20101018175245_20101001000000-20101031235959.xls";

// The price is the same for each service, so totals are easy to foresee: two services give 200.
// The company's name tells the rows apart.
std::string Service(const std::string& company) {
  ServiceRecord r;
  r.Numero = "20101018001";
  r.Empresa = company;
  r.FinalPrecioTotal = "100";
  return ModOstrevo::ServiceToLine(r);
}

using testing_support::WaitFor;

// Gives a test its own folder tree, with the program in "Cias" and room beside it for files that
// lie outside the program's folder.
class MirlentoWindow : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(Path("Cias"));
    // The current folder and the program's name are set before the shared settings are asked for;
    // the tests find registro.cfg in this folder.
    fs::current_path(Path("Cias"));
    AddsIni::SetExecutableName("Mirlento");
    Adds::Shared();
  }
  void TearDown() override {
    // The window goes first, while the folder it works in is still set up.
    window_.reset();
    TempDirTest::TearDown();
  }
  std::string Cias(const std::string& rel = "") const { return (dir_ / "Cias" / rel).string(); }
  void WriteList(const std::string& name, const std::vector<std::string>& services) {
    // Binary, so that the line ends are written as given on any platform.
    std::ofstream out(Cias(name), std::ios::binary);
    out << kHeader << "\r\n";
    for (const auto& s : services) out << s << "\r\n";
  }
  // Writes both kinds of keys a profile has: "Perfil 1" holds its name, and "Perfil Mensual - 37"
  // tells whether it shows field 37. The fields left out are written as FALSE, so no earlier value
  // remains.
  void StoreProfile(const std::string& name, int slot, std::vector<int> fields) {
    Adds::Shared().Var_VariableSet("Perfil " + std::to_string(slot), name, "Mirlento");
    for (int f = 1; f <= 46; ++f)
      Adds::Shared().Var_VariableSet(
          "Perfil " + name + " - " + std::to_string(f),
          std::find(fields.begin(), fields.end(), f) != fields.end() ? "TRUE" : "FALSE", "Mirlento");
  }
  // Blanks the 20 name slots; the field keys of earlier profiles stay.
  static void ClearProfiles() {
    for (int i = 1; i <= 20; ++i)
      Adds::Shared().Var_VariableSet("Perfil " + std::to_string(i), "", "Mirlento");
  }
  // The dialog's name box answers these names in turn.
  static void AnswerNames(Dialog* d, std::vector<std::string> names) {
    // Shared, because a std::function may be copied and the copies must use up one list. There
    // must be a name for each call: front() on an empty list is undefined.
    auto left = std::make_shared<std::vector<std::string>>(std::move(names));
    d->AskName = [left](std::string& name) {
      name = left->front();
      left->erase(left->begin());
      return true;
    };
  }
  // Replaces the window by a new one at each call, so references to the former window and its
  // dialog are no longer valid.
  wnPrincipal& Window() {
    // Joining an empty name to the path leaves a slash at the end, ".../Cias/", which is cut off
    // here.
    window_ = std::make_unique<wnPrincipal>(Cias().substr(0, Cias().size() - 1));
    window_->StartPause = 0;
    // Counts the ends of the program, so that a test can go on after one.
    window_->EndProgram = [this] { ++ended_; };
    return *window_;
  }
  std::unique_ptr<wnPrincipal> window_;
  int ended_ = 0;
};

TEST_F(MirlentoWindow, StartsOnMasterLstFillsTheLabelsAndCleansOnlyItsOwnReports) {
  WriteList("Master.lst", {Service("A")});
  // The first two have the forms of the program's own reports, a stamp alone and a stamp with a
  // range; the third is a stranger's file that must stay.
  for (const char* n :
       {"20101018175245.xls", "20090101000000_20090101000000-20090131235959.xls", "Calvaro.xls"})
    std::ofstream(Cias(n)) << "x";
  // With the first slot empty there is no profile to offer, hence the empty script: the start must
  // show no box.
  Adds::Shared().Var_VariableSet("Perfil 1", "", "Mirlento");
  ui::MessageScript script;
  wnPrincipal& w = Window();
  EXPECT_EQ(w.windowTitle(), "Mirlento");
  w.Start("");
  EXPECT_EQ(ended_, 0);
  EXPECT_TRUE(script.shown().empty());
  // The separator comes from the machine's locale, so the expected texts are built with it rather
  // than written out.
  const std::string sep = AddsDateTime::Win_LocaleDateSeparator();
  EXPECT_EQ(ui::S(w.LabelFechaCreacion->text()), "Generado el 2010" + sep + "10" + sep + "18 17:52");
  EXPECT_EQ(ui::S(w.LabelRangoFechas->text()),
            "Desde el 2010" + sep + "10" + sep + "01 hasta el 2010" + sep + "10" + sep + "31");
  EXPECT_EQ(ui::S(w.LabelCantidadServicios->text()), "Cantidad: 12");
  // One for each line of the file, the header and its single service, although the label above
  // says 12.
  EXPECT_EQ(w.ListaGeneral.size(), 2u);
  EXPECT_FALSE(fs::exists(Cias("20101018175245.xls")));
  EXPECT_FALSE(fs::exists(Cias("20090101000000_20090101000000-20090131235959.xls")));
  EXPECT_TRUE(fs::exists(Cias("Calvaro.xls")));
  EXPECT_TRUE(w.isEnabled());
  EXPECT_TRUE(w.cmdFichero->isEnabled());
  EXPECT_EQ(w.ComboTipoNombre->currentIndex(), 0);
  EXPECT_EQ(w.FieldsOstrevo.size(), 46u);
}

// An empty file, a path out of the folder with either slash, and a missing file must all end in
// the same message.
TEST_F(MirlentoWindow, EmptyOrRefusedListEndsTheProgramWithTheMessage) {
  std::ofstream(Path("outside.lst"), std::ios::binary) << kHeader << "\r\n";
  std::ofstream(Cias("vacia.lst"), std::ios::binary) << "";
  for (const std::string& arg : {std::string("vacia.lst"), std::string("..\\outside.lst"),
                                 std::string("../outside.lst"), std::string("falta.lst")}) {
    // Each round has a new window but shares the counter, so it starts again from 0.
    ended_ = 0;
    ui::MessageScript script({MsgResult::Ok});
    Window().Start(arg);
    EXPECT_EQ(ended_, 1) << arg;
    ASSERT_EQ(script.shown().size(), 1u) << arg;
    EXPECT_EQ(script.shown()[0].text, W("No se encontraron Servicios para procesar. El módulo se cerrará.") +
                                          "\r\nRevise si su reporte no era nulo");
  }
}

TEST_F(MirlentoWindow, RememberedProfileOffersTheReportAndWritesIt) {
  WriteList("LISTAUNO.lst", {Service(W("Compañía")), Service("Otra")});
  StoreProfile("Mensual", 1, {1, 2, 37, 39});
  StoreProfile("Zeta", 2, {2});
  // The remembered position in the sorted list, counted from 0: "Mensual" comes before "Zeta".
  Adds::Shared().Var_VariableSet("Tipo Perfil", "0", "Mirlento");
  ui::MessageScript script({MsgResult::Yes});
  wnPrincipal& w = Window();
  w.Start("LISTAUNO.lst");
  ASSERT_EQ(script.shown().size(), 1u);
  EXPECT_EQ(script.shown()[0].text, "Desea generar el reporte Mensual?");
  EXPECT_EQ(script.shown()[0].buttons, ui::MsgButtons::YesNo);
  EXPECT_EQ(w.ReportName, kName);
  EXPECT_EQ(w.ReportPath, w.WorkFolder + kName);
  EXPECT_TRUE(w.cmdMostrar->isEnabled());
  // The dialog's boxes follow the chosen profile.
  EXPECT_TRUE(w.ProfileDialog()->CheckField[0]->isChecked());
  // Box 2 is field 3, which the profile leaves out; box 0 above is field 1, which it shows.
  EXPECT_FALSE(w.ProfileDialog()->CheckField[2]->isChecked());
  const std::string out = ReadWithXlrd(Cias(kName), true);
  EXPECT_NE(out.find("R3C2 text \"Compañía\""), std::string::npos) << out;
  // The total, two rows below the first service: 100 + 100.
  EXPECT_NE(out.find("R5C3 number 200.0"), std::string::npos) << out;
}

// "&Salir" pressed while a report is written (the window serves its
// events) is not served: the program would end with half a report on disk.
TEST_F(MirlentoWindow, SalirWhileAReportIsWrittenIsNotServed) {
  WriteList("LISTAUNO.lst", {Service("A"), Service("B")});
  StoreProfile("Mensual", 1, {1, 2, 37, 39});
  Adds::Shared().Var_VariableSet("Tipo Perfil", "0", "Mirlento");
  // No declines the offer made at the start, so that the report is written later, inside the pump
  // that presses the button.
  ui::MessageScript script({MsgResult::No, MsgResult::Yes});
  wnPrincipal& w = Window();
  w.Start("LISTAUNO.lst");
  ASSERT_TRUE(w.ReportName.empty());  // not generated at the start
  {
    testing_support::InputDuringPump salir([&] { QTest::mouseClick(w.cmdSalir, Qt::LeftButton); });
    w.ComboPerfil_Click();
    // Without this the test would also pass if the click had never happened.
    ASSERT_TRUE(salir.ran());
  }
  EXPECT_EQ(ended_, 0);
  EXPECT_EQ(w.ReportName, kName);
  EXPECT_NE(ReadWithXlrd(Cias(kName), true).find("R3C2 text \"A\""), std::string::npos);
  // The same button works once the report is done, so the refusal lasts no longer than the
  // writing.
  QTest::mouseClick(w.cmdSalir, Qt::LeftButton);
  EXPECT_EQ(ended_, 1);
}

TEST_F(MirlentoWindow, AProfileWithoutFieldsWritesNoReport) {
  WriteList("Master.lst", {Service("A")});
  // The profile exists, so it is offered, but its 46 fields are all FALSE.
  StoreProfile("Vacio", 1, {});
  Adds::Shared().Var_VariableSet("Tipo Perfil", "0", "Mirlento");
  ui::MessageScript script({MsgResult::Yes, MsgResult::Ok, MsgResult::Ok});
  wnPrincipal& w = Window();
  w.Start("");
  ASSERT_EQ(script.shown().size(), 2u);
  EXPECT_EQ(script.shown()[1].text,
            W("No hay campos que mostrar. Cree un perfil haciendo click en el botón 'Campos'."));
  EXPECT_TRUE(w.ReportName.empty());
  EXPECT_FALSE(w.cmdMostrar->isEnabled());
  // With no report there is nothing to copy: the button answers with an error instead of asking
  // for a folder.
  w.cmdFichero->click();
  ASSERT_EQ(script.shown().size(), 3u);
  EXPECT_EQ(script.shown()[2].text, "El reporte no pudo generarse!.");
  EXPECT_EQ(script.shown()[2].icon, ui::MsgIcon::Critical);
}

TEST_F(MirlentoWindow, CopiesUnderTheChosenSchemeWithFreeNames) {
  WriteList("Master.lst", {Service("A")});
  StoreProfile("Mensual", 1, {2});
  Adds::Shared().Var_VariableSet("Tipo Perfil", "0", "Mirlento");
  // The chosen name scheme, by position: 1 gives the dates without their times.
  Adds::Shared().Var_VariableSet("Tipo Nombre", "1", "Mirlento");
  // The key named like the program holds the folder of the last copy; it starts empty.
  Adds::Shared().Var_VariableSet("Mirlento", "", "Mirlento");
  fs::create_directories(Path("Destino"));
  ui::MessageScript script({MsgResult::Yes});
  wnPrincipal& w = Window();
  std::vector<std::string> starts;
  w.AskFolder = [&](const std::string& title, const std::string& start) {
    EXPECT_EQ(title, "Grabar planilla en:");
    starts.push_back(start);
    return Path("Destino");
  };
  w.Start("");
  EXPECT_EQ(w.ComboTipoNombre->currentIndex(), 1);
  // Three copies under one name: the first takes it plain, the next ones add " (1)" and " (2)" and
  // overwrite nothing.
  for (int i = 0; i < 3; ++i) w.cmdFichero->click();
  for (const char* n : {"20101018_20101001-20101031.xls", "20101018_20101001-20101031 (1).xls",
                        "20101018_20101001-20101031 (2).xls"})
    EXPECT_TRUE(fs::exists(Path(std::string("Destino/") + n))) << n;
  ASSERT_EQ(starts.size(), 3u);
  // The second dialog opens at the folder chosen in the first.
  EXPECT_EQ(starts[1], Path("Destino"));
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Mirlento", "Mirlento"), Path("Destino"));
  EXPECT_EQ(ReadWithXlrd(Path("Destino/20101018_20101001-20101031.xls"), true),
            ReadWithXlrd(Cias(kName), true));

  // A cancelled dialog changes nothing.
  w.AskFolder = [](const std::string&, const std::string&) { return std::string(); };
  w.ComboTipoNombre->setCurrentIndex(3);
  w.ComboTipoNombre_Click();
  w.cmdFichero->click();
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Mirlento", "Mirlento"), Path("Destino"));
  // The scheme is remembered when it is chosen, whether or not a copy follows. Scheme 3 would have
  // named the copy 20101018.xls.
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Tipo Nombre", "Mirlento"), "3");
  EXPECT_FALSE(fs::exists(Path("Destino/20101018.xls")));
}

// A folder chosen for the copy whose text would lead into Mirlento's own
// folder or a sibling installation's is refused: no copy is written
// anywhere, and the folder the next copy opens at is not that one.
TEST_F(MirlentoWindow, ACopyFolderWhoseTextLeadsElsewhereIsRefused) {
  StoreProfile("Mensual", 1, {2});
  Adds::Shared().Var_VariableSet("Tipo Perfil", "0", "Mirlento");
  Adds::Shared().Var_VariableSet("Tipo Nombre", "1", "Mirlento");
  Adds::Shared().Var_VariableSet("Mirlento", "", "Mirlento");
  int n = 0;
  for (const auto& c : testing_support::StrayPickTable()) {
    SCOPED_TRACE(c.why);
    // A separate box for each case, holding the program's folder and the chosen one, so that
    // comparing the whole box shows a file written in either.
    const std::string box = Path("picks" + std::to_string(++n)), mine = box + "/" + c.program;
    for (const std::string& d : {mine, box + "/" + c.chosen}) fs::create_directories(d);
    WriteBytes(mine + "/Master.lst", kHeader + "\r\n" + Service("A") + "\r\n");
    fs::current_path(mine);
    ui::MessageScript script({MsgResult::Yes});
    // Built by hand because Window() would start the program in "Cias".
    window_ = std::make_unique<wnPrincipal>(ospath::SuiteForm(mine));
    window_->StartPause = 0;
    window_->EndProgram = [this] { ++ended_; };
    window_->Start("");
    ASSERT_TRUE(fs::exists(mine + "/" + kName));
    // Taken after the start has written the report, so that only what the copy does could make a
    // difference.
    const std::string before = testing_support::FolderTree(box);
    const size_t told = script.shown().size();
    // AskFolder is left as it is here: the real folder dialog is answered, with the path the case
    // gives.
    testing_support::FolderDialogAnswer answer(box + "/" + c.chosen);
    window_->cmdFichero->click();
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(script.shown().size(), told + 1);
    if (script.shown().size() > told) {
      // rfind from position 0 tests how the text begins; the rest may differ from case to case.
      EXPECT_EQ(script.shown().back().text.rfind("No se puede usar la carpeta elegida", 0), 0u)
          << script.shown().back().text;
    }
    EXPECT_EQ(testing_support::FolderTree(box), before);
    // A refused folder is not remembered either.
    EXPECT_EQ(Adds::Shared().Var_VariableGet("Mirlento", "Mirlento"), "");
  }
  EXPECT_EQ(ended_, 0);
}

TEST_F(MirlentoWindow, ShowUsesTheViewerOnACopyOrTheDesktop) {
  WriteList("Master.lst", {Service("A")});
  StoreProfile("Mensual", 1, {2});
  Adds::Shared().Var_VariableSet("Tipo Perfil", "0", "Mirlento");
  ui::MessageScript script({MsgResult::Yes});
  wnPrincipal& w = Window();
  std::vector<std::string> opened, viewed;
  // Both ways of showing a report are replaced by recorders, so no program is started and the test
  // can tell which way was taken.
  w.OpenWithDesktop = [&](const std::string& f, std::function<void()>) {
    opened.push_back(f);
    return true;
  };
  w.StartViewer = [&](const std::string& v, const std::string& f) {
    viewed.push_back(v + "|" + f);
    return true;
  };
  w.Start("");
  w.cmdMostrar->click();
  ASSERT_EQ(opened.size(), 1u);
  // Without a viewer the desktop gets the report itself and no copy is made.
  EXPECT_EQ(opened[0], Cias(kName));
  EXPECT_TRUE(viewed.empty());
  EXPECT_FALSE(fs::exists(Cias("20101018175245.xls")));

  {
    std::ofstream(Path("spread32")) << "#!/bin/sh\n";
    // The viewer is looked for beside the program's folder, and the test makes it executable
    // before the next click.
    fs::permissions(Path("spread32"), fs::perms::owner_all);
  }
  w.cmdMostrar->click();
  ASSERT_EQ(viewed.size(), 1u);
  EXPECT_NE(viewed[0].find("spread32|"), std::string::npos);
  // Programs of this machine get the native path of the copy.
  EXPECT_EQ(viewed[0].substr(viewed[0].find('|') + 1), Cias("20101018175245.xls"));
  EXPECT_TRUE(fs::exists(Cias("20101018175245.xls")));
  // Still the one from before: with a viewer present the desktop is not asked.
  EXPECT_EQ(opened.size(), 1u);
}

// The viewer is started for real: it is given the native path of the copy,
// which it can open.
TEST_F(MirlentoWindow, TheViewerOpensTheCopyByItsNativePath) {
  WriteList("Master.lst", {Service("A")});
  StoreProfile("Mensual", 1, {2});
  Adds::Shared().Var_VariableSet("Tipo Perfil", "0", "Mirlento");
  ui::MessageScript script({MsgResult::Yes});
  const std::string seen = Path("visto.txt");
  {
    // Writes its argument down only if it names an existing file. The text goes to a temporary
    // name that is then moved, so the file waited for is complete when it appears; with a wrong
    // path it never appears and the wait fails.
    std::ofstream(Path("spread32")) << "#!/bin/sh\n[ -f \"$1\" ] && printf '%s' \"$1\" > " << seen << ".tmp\n"
                                    << "mv " << seen << ".tmp " << seen << "\n";
    fs::permissions(Path("spread32"), fs::perms::owner_all);
  }
  wnPrincipal& w = Window();
  w.Start("");
  w.cmdMostrar->click();
  EXPECT_TRUE(WaitFor([&] { return fs::exists(seen); }));
  std::ifstream in(seen);
  std::string arg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The script adds no line end, so the whole content is the path.
  EXPECT_EQ(arg, Cias("20101018175245.xls"));
  EXPECT_EQ(script.shown().size(), 1u);  // the offer only
}

// With no viewer the desktop's opener shows the report; where nothing on
// this machine can, the user is told so and where the report is.
TEST_F(MirlentoWindow, ShowTellsWhereTheReportIsWhenNoProgramCanShowIt) {
  struct Case {
    const char* what;
    const char* opener;  // the body of a stand-in xdg-open; none when null
    bool told;
  };
  const Case cases[] = {
      {"no opener at all", nullptr, true},
      {"no program for spreadsheets", "exit 3", true},
      {"a program shows it", "exit 0", false},
  };
  WriteList("Master.lst", {Service("A")});
  StoreProfile("Mensual", 1, {2});
  Adds::Shared().Var_VariableSet("Tipo Perfil", "0", "Mirlento");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own folder for the opener, so one left by an earlier case cannot answer
    // for it.
    testing_support::StandInOpener opener(dir_ / "bin" / c.what,
                                          c.opener ? std::optional<std::string>(c.opener) : std::nullopt);
    // The second answer is for the notice, and stays unused where a program shows the report.
    ui::MessageScript script({MsgResult::Yes, MsgResult::Ok});
    wnPrincipal& w = Window();
    w.Start("");
    w.cmdMostrar->click();
    // With no opener there is no call to wait for.
    if (c.opener) {
      EXPECT_TRUE(WaitFor([&] { return opener.Called(); }));
      EXPECT_EQ(opener.Opened(), Cias(kName));
    }
    // The opener's verdict comes when it ends.
    WaitFor([&] { return script.shown().size() == 2; }, c.told ? 10000 : 1000);
    // Where a notice is due the wait ends as soon as it appears. Where none is due the wait runs
    // out in full, which gives a late box the time to show up and be counted.
    ASSERT_EQ(script.shown().size(), c.told ? 2u : 1u);
    if (c.told) {
      EXPECT_EQ(script.shown()[1].text, W("Ningún programa de este equipo puede mostrar el reporte.\r\n"
                                          "El archivo está en ") +
                                            ospath::SuiteForm(Cias(kName)) + ".");
      EXPECT_EQ(script.shown()[1].icon, ui::MsgIcon::Information);
    }
  }
}

TEST_F(MirlentoWindow, DialogStoresNamesSortedAndRefusesATwentyFirst) {
  WriteList("Master.lst", {Service("A")});
  ClearProfiles();
  Adds::Shared().Var_VariableSet("Tipo Perfil", "0", "Mirlento");
  ui::MessageScript script;
  wnPrincipal& w = Window();
  w.Start("");
  Dialog* d = w.ProfileDialog();
  // Given out of order, to see them stored as "A", "B".
  AnswerNames(d, {"B", "A"});
  // The click below does not return while the dialog is open, so these steps are queued first and
  // run inside the dialog's own event loop. The last one must hide it, or the click would never
  // return.
  QTimer::singleShot(0, [d] {
    d->cmdAgregar->click();
    d->cmdAgregar->click();
    d->CancelButton->click();
  });
  w.cmdSeleccionCampos->click();
  // The slots follow the sorted list, not the order in which the names were added.
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 1", "Mirlento"), "A");
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 2", "Mirlento"), "B");
  ASSERT_EQ(w.ComboPerfil->count(), 2);
  EXPECT_EQ(w.ComboPerfil->itemText(0), "A");
  EXPECT_TRUE(script.shown().empty());  // nothing selected: nothing offered

  // Fill up to 20, then a 21st is refused with a message.
  std::vector<std::string> more;
  // P103 to P120, 18 names that with "A" and "B" make 20. Three digits keep alphabetical and
  // numerical order the same.
  for (int i = 3; i <= 20; ++i) more.push_back("P" + std::to_string(100 + i));
  d->AskName = [&](std::string& name) {
    // The limit is checked before a name is asked for, so this answer would show up in the list
    // only if the check failed.
    if (more.empty()) {
      name = "Sobra";
      return true;
    }
    name = more.back();
    more.pop_back();
    return true;
  };
  QTimer::singleShot(0, [d] {
    // 18 clicks fill the list and the 19th is refused.
    for (int i = 0; i < 19; ++i) d->cmdAgregar->click();
    d->CancelButton->click();
  });
  ui::MessageScript refusal({MsgResult::Ok});
  w.cmdSeleccionCampos->click();
  ASSERT_EQ(refusal.shown().size(), 1u);
  EXPECT_NE(refusal.shown()[0].text.find("20 perfiles"), std::string::npos);
  EXPECT_EQ(w.ComboPerfil->count(), 20);
  // Names are added from P120 downwards, yet the last slot holds P120, since the list is sorted.
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 20", "Mirlento"), "P120");

  // Grabar stores the boxes of the selected profile.
  QTimer::singleShot(0, [d] {
    d->ComboPerfil->setCurrentIndex(0);
    for (auto* b : d->CheckField) b->setChecked(false);
    d->CheckField[0]->setChecked(true);
    // Box 36 is field 37, as the keys checked below show.
    d->CheckField[36]->setChecked(true);
    d->cmdGrabar->click();
    d->close();  // the close box hides like "Ocultar"
  });
  // A profile is still selected when the dialog closes, so its report is offered once.
  ui::MessageScript offer({MsgResult::No});
  w.cmdSeleccionCampos->click();
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil A - 1", "Mirlento"), "TRUE");
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil A - 37", "Mirlento"), "TRUE");
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil A - 2", "Mirlento"), "FALSE");
  ASSERT_EQ(offer.shown().size(), 1u);
  EXPECT_EQ(offer.shown()[0].text, "Desea generar el reporte A?");
  EXPECT_EQ(w.ComboPerfil->count(), 20);
}

TEST_F(MirlentoWindow, DialogTrimsANewProfilesNameSoItsFieldsAreFoundAgain) {
  WriteList("Master.lst", {Service("A")});
  ClearProfiles();
  // Nothing is offered at the start, for there are no profiles; each of the two visits to the
  // dialog then ends in one offer.
  ui::MessageScript script({MsgResult::No, MsgResult::No});
  wnPrincipal& w = Window();
  w.Start("");
  Dialog* d = w.ProfileDialog();
  AnswerNames(d, {" Mensual ", "Anual", "   "});
  QTimer::singleShot(0, [d] {
    // Three answers but two names: the third is blanks alone.
    for (int i = 0; i < 3; ++i) d->cmdAgregar->click();  // blanks alone add nothing
    EXPECT_EQ(d->Names(), (std::vector<std::string>{"Anual", "Mensual"}));
    // "Anual" sorts first, so "Mensual" is at 1.
    d->ComboPerfil->setCurrentIndex(1);
    for (auto* b : d->CheckField) b->setChecked(false);
    d->CheckField[1]->setChecked(true);
    d->cmdGrabar->click();
    d->CancelButton->click();
  });
  w.cmdSeleccionCampos->click();
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 1", "Mirlento"), "Anual");
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 2", "Mirlento"), "Mensual");
  // The key is made with the trimmed name; with the blanks kept it would read "Perfil  Mensual  -
  // 2" and not be found again.
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil Mensual - 2", "Mirlento"), "TRUE");

  // The next "&Campos" shows the profile's field selected.
  bool shown = false;
  QTimer::singleShot(0, [d, &shown] {
    d->ComboPerfil->setCurrentIndex(d->ComboPerfil->findText("Mensual"));
    // Both halves are needed: field 2 ticked and field 1 not means that the boxes were loaded from
    // what was saved.
    shown = d->CheckField[1]->isChecked() && !d->CheckField[0]->isChecked();
    d->CancelButton->click();
  });
  w.cmdSeleccionCampos->click();
  EXPECT_TRUE(shown);
  ASSERT_EQ(script.shown().size(), 2u);
  EXPECT_EQ(script.shown()[1].text, "Desea generar el reporte Mensual?");
}

// The program's questions on real boxes: Enter gives the answer that each
// question makes its default.
TEST_F(MirlentoWindow, EnterOnEachQuestionGivesItsDefaultAnswer) {
  WriteList("Master.lst", {Service("A")});
  StoreProfile("Mensual", 1, {2});
  StoreProfile("Zeta", 2, {2});
  Adds::Shared().Var_VariableSet("Tipo Perfil", "0", "Mirlento");
  wnPrincipal& w = Window();
  // Filled when the second question is asked and compared after it, hence captured by reference.
  int profiles = 0;
  // The text expected, what raises the question, the answer Enter must give and what must be true
  // afterwards. The order matters: the first entry starts the window, which loads the profiles
  // that the second one needs.
  const struct {
    std::string text;
    std::function<void()> ask;
    MsgResult enter;
    std::function<void()> check;
  } questions[] = {
      {"Desea generar el reporte Mensual?", [&] { w.Start(""); }, MsgResult::Yes,
       [&] { EXPECT_EQ(w.ReportName, kName); }},
      {"Desea eliminar el perfil actual?",
       [&] {
         profiles = w.ProfileDialog()->ComboPerfil->count();
         // "Zeta", so that a profile is selected; with none the question would not be asked.
         w.ProfileDialog()->ComboPerfil->setCurrentIndex(1);
         w.ProfileDialog()->cmdQuitar_Click();
       },
       MsgResult::No, [&] { EXPECT_EQ(w.ProfileDialog()->ComboPerfil->count(), profiles); }},
  };
  for (const auto& q : questions) {
    // Raises the question on a real box and presses the key there, returning the boxes met.
    const auto boxes = testing_support::KeyOnBoxesOf(q.ask);
    ASSERT_EQ(boxes.size(), 1u) << q.text;
    EXPECT_EQ(boxes[0].text, q.text);
    EXPECT_EQ(boxes[0].pressed, q.enter) << q.text;
    q.check();
  }
  // Each names its default rather than leaving it to the platform.
  ui::MessageScript script({MsgResult::No, MsgResult::No});
  w.ComboPerfil_Click();
  w.ProfileDialog()->ComboPerfil->setCurrentIndex(0);
  w.ProfileDialog()->cmdQuitar_Click();
  ASSERT_EQ(script.shown().size(), 2u);
  EXPECT_EQ(script.shown()[0].defaultButton, MsgResult::Yes);
  // A question that destroys data defaults to No.
  EXPECT_EQ(script.shown()[1].defaultButton, MsgResult::No);
}

// Enter on a focused button presses it: "&Salir" ends the program.
TEST_F(MirlentoWindow, EnterPressesTheFocusedButton) {
  WriteList("Master.lst", {Service("A")});
  ui::MessageScript script;
  wnPrincipal& w = Window();
  w.Start("");
  // A widget gets the keyboard focus only in the active window.
  QApplication::setActiveWindow(&w);
  w.cmdSalir->setFocus();
  // sendEvent delivers the key with or without focus, so the focus is checked apart.
  ASSERT_EQ(QApplication::focusWidget(), w.cmdSalir);
  // Return rather than Space, the key that presses a Qt button anyway.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w.cmdSalir, &press);
  EXPECT_EQ(ended_, 1);
}

TEST_F(MirlentoWindow, TheWindowHasItsSizeAndEveryCaptionFits) {
  WriteList("Master.lst", {Service("A")});
  ui::MessageScript script;
  wnPrincipal& w = Window();
  w.Start("");
  // Shown before measuring, so that the layout has given the widgets their final sizes.
  w.show();
  // 4140 by 1380 twips, wider by what the name box grew to show the longest
  // name scheme whole.
  EXPECT_EQ(w.size(),
            QSize(ui::PixelsX(4140) + w.ComboTipoNombre->width() - ui::PixelsX(1470), ui::PixelsY(1380)));
  auto misfits = testing_support::CaptionsThatDoNotFit(&w);
  EXPECT_TRUE(misfits.empty()) << testing_support::Describe(misfits);
  // The field dialog's 46 captions too.
  Dialog* d = w.ProfileDialog();
  // show() returns at once even for a modal dialog, unlike exec(), so no timer is needed here.
  d->show();
  misfits = testing_support::CaptionsThatDoNotFit(d);
  EXPECT_TRUE(misfits.empty()) << testing_support::Describe(misfits);
  d->hide();
}

TEST_F(MirlentoWindow, DialogRefusesAProfileNameHoldingAnEqualsSign) {
  WriteList("Master.lst", {Service("A")});
  ClearProfiles();
  // Ok closes the refusal; No declines the offer that follows the dialog.
  ui::MessageScript script({MsgResult::Ok, MsgResult::No});
  wnPrincipal& w = Window();
  w.Start("");
  Dialog* d = w.ProfileDialog();
  AnswerNames(d, {"a=b", "Mensual"});
  QTimer::singleShot(0, [d] {
    d->cmdAgregar->click();
    EXPECT_EQ(d->ComboPerfil->count(), 0);  // refused when it is added
    // The refusal leaves the dialog open and usable: the next name is accepted in the same visit.
    d->cmdAgregar->click();
    d->ComboPerfil->setCurrentIndex(0);
    d->CheckField[0]->setChecked(true);
    d->cmdGrabar->click();
    d->CancelButton->click();
  });
  w.cmdSeleccionCampos->click();
  ASSERT_EQ(script.shown().size(), 2u);
  EXPECT_EQ(script.shown()[0].text, W("El nombre del perfil no puede contener el signo \"=\"."));
  EXPECT_EQ(script.shown()[1].text, "Desea generar el reporte Mensual?");
  // The rest of the session is kept.
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 1", "Mirlento"), "Mensual");
  // The refused name has taken no slot.
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 2", "Mirlento"), "");
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil Mensual - 1", "Mirlento"), "TRUE");
  EXPECT_EQ(w.ComboPerfil->count(), 1);
}

// "Nuevo Perfil" typed into the program's own box: a name holding a letter
// that Windows-1252 cannot hold is refused in the box, naming it, and
// registro.cfg stays byte for byte as it was; two such names never share
// one set of "Perfil ... - n" keys.  Any other name is kept as typed.
TEST_F(MirlentoWindow, NewProfileNamesAreKeptAsTypedOrRefusedNamingTheLetter) {
  WriteList("Master.lst", {Service("A")});
  ClearProfiles();
  wnPrincipal& w = Window();
  w.Start("");
  Dialog* d = w.ProfileDialog();
  // The letters are given as UTF-8 bytes. In the first round none fits in Windows-1252, so nothing
  // may be stored. The second mixes in names that fit, a typed "?" among them, and a name with two
  // letters that do not, where the first one is named.
  const struct {
    const char* typed;  // UTF-8
    const char* named;  // nullptr: kept
  } rounds[][4] = {
      {{"Zona \xC5\x82", "U+0142"},
       {"Zona \xC5\xA7", "U+0167"},
       {"Zona \xC4\xA7", "U+0127"},
       {"Zona \xC5\x8B", "U+014B"}},
      {{"Zona \xC3\xB1 \xE2\x82\xAC \xC2\xA2", nullptr},
       {"Zona ?", nullptr},
       {"Zona \xC5\x82\xC5\xA7", "U+0142"},
       {"Zona n\xCC\x83", nullptr}},
  };
  for (const auto& round : rounds) {
    const std::string before = ReadBytes(Cias("registro.cfg"));
    ui::MessageScript told;
    std::vector<QString> typed;
    for (const auto& r : round) typed.push_back(QString::fromUtf8(r.typed));
    // Types into the real name box, since AskName is left as it is.
    testing_support::TypedAnswers answers(typed);
    QTimer::singleShot(0, [d] {
      for (int i = 0; i < 4; ++i) d->cmdAgregar->click();
      d->CancelButton->click();
    });
    w.cmdSeleccionCampos->click();
    // Tells for each answer whether the box stayed open after it, which is how a refusal shows.
    const std::vector<bool>& stayedUp = answers.stayedUp();
    ASSERT_EQ(stayedUp.size(), 4u);
    // Counts the messages apart from the names, because a kept name shows none: in the second
    // round the single message belongs to the third name.
    size_t refusal = 0;
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(round[i].typed);
      EXPECT_EQ(stayedUp[i], round[i].named != nullptr);
      if (!round[i].named) continue;
      ASSERT_LT(refusal, told.shown().size());
      EXPECT_NE(told.shown()[refusal++].utf8.find(round[i].named), std::string::npos);
    }
    // No message beyond the refusals. No profile is selected, so no report is offered either.
    EXPECT_EQ(told.shown().size(), refusal);
    // round is a reference into the table, so comparing addresses picks the first round, the one
    // in which no name is kept.
    if (&round == &rounds[0]) {
      EXPECT_EQ(ReadBytes(Cias("registro.cfg")), before);
    }
  }
  // The "n" typed with a separate combining tilde comes back as the single letter "ñ". "Zona ?"
  // sorts first, and the shorter "Zona ñ" goes before the name that continues it.
  EXPECT_EQ(d->Names(), (std::vector<std::string>{"Zona ?", W("Zona ñ"), W("Zona ñ € ¢")}));
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 1", "Mirlento"), "Zona ?");
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 2", "Mirlento"), W("Zona ñ"));
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 3", "Mirlento"), W("Zona ñ € ¢"));
  // Eight names were typed and three kept, so the fourth slot stays empty.
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 4", "Mirlento"), "");
}

}  // namespace
