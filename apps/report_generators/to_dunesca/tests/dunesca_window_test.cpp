// ToDunesca's real window on the offscreen platform: the list read from the
// working folder, the report written at start, the copies.
#include "apps/report_generators/to_dunesca/dunesca_window.h"

#include <gtest/gtest.h>

#include "apps/report_generators/report_window/tests/report_window_test_support.h"
#include "core/base/win1252.h"
#include "core/ini/ini_user_store.h"
#include "test_support/file_bytes.h"
#include "ui_helpers/base/message_box.h"

namespace {

using dunesca::wnPrincipal;

// Builds one service of 2 May 2005 from its code and four hour and minute pairs, in the order of
// the report's columns: start, last assignment, arrival, end. The tests turn such records into a
// list file, let the window load it and compare the report written. HoraActivacionInicial is a
// decoy: it is no column of the report, so a "2359" in the assignment column would show that the
// wrong field was read.
ServiceRecord Service(const std::string& code, int h1, int m1, int h2, int m2, int h3, int m3, int h4,
                      int m4) {
  ServiceRecord r;
  r.CodAutorizacion = code;
  r.Empresa = "DUNESCA";
  r.Patente = "AB 123 CD";
  r.HoraInicio = DateTime::FromParts(2005, 5, 2, h1, m1);
  r.HoraActivacionInicial = DateTime::FromParts(2005, 5, 2, 23, 59);
  r.HoraPasadoMovil = DateTime::FromParts(2005, 5, 2, h2, m2);
  r.HoraLlegada = DateTime::FromParts(2005, 5, 2, h3, m3);
  r.HoraFinal = DateTime::FromParts(2005, 5, 2, h4, m4);
  return r;
}

// Five services of which three get a line. The codes become "123456" (the "-" and "_" removed,
// then cut to six), "004512" and "000077" (blanks trimmed, then filled with zeros); "AB1234" is
// not all digits and the last has no code. The 4512 line is "0045121200121000001315", its missing
// arrival written as "0000".
std::vector<ServiceRecord> FixtureServices() {
  std::vector<ServiceRecord> s;
  s.push_back(Service("12-345_67", 8, 5, 8, 20, 8, 47, 9, 30));
  s.push_back(Service("AB1234", 1, 1, 1, 1, 1, 1, 1, 1));  // left out
  s.push_back(Service("4512", 12, 0, 12, 10, 0, 0, 13, 15));
  s.back().HoraLlegada = DateTime();  // no arrival
  s.push_back(Service("  77", 23, 59, 0, 1, 0, 2, 0, 3));
  s.push_back(Service("", 1, 1, 1, 1, 1, 1, 1, 1));  // left out
  return s;
}

// Hands the shared report window fixture this program's name, which the tests expect as the
// window's caption and the title of its boxes, and the extension of its report.
class DunescaWindow : public ReportWindowTest {
 protected:
  DunescaWindow() : ReportWindowTest("ToDunesca", ".txt") {}
};

// Master.lst lies beside the named list as a decoy without services: had the window read it, the
// report would be empty and the comparison with the fixture would fail.
TEST_F(DunescaWindow, WritesTheInsurersFileAtStartByteForByte) {
  Write("ABCDEFGH.lst", SummaryList(FixtureServices()));
  Write("Master.lst", SummaryList({}));  // not the one named
  ui::MessageScript boxes;
  wnPrincipal w(Prog("ABCDEFGH.lst"));
  ShownCaption shown;
  // The filter has to be in place before Load(), because the window is shown during that call and
  // the caption is recorded at that moment.
  w.installEventFilter(&shown);
  ASSERT_TRUE(w.Load());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(shown.caption, "ToDunesca");  // Pellamar finds it by this caption
  EXPECT_EQ(w.objectName(), "wnPrincipal");
  EXPECT_EQ(w.pos(), QPoint(0, 0));
  EXPECT_EQ(w.LabelNombreCia->text(), "ToDunesca");
  EXPECT_EQ(w.ReportFile(), ReportName());
  EXPECT_EQ(Read(ReportName()), Fixture("dunesca_window_report.txt"));
  EXPECT_TRUE(w.cmdDiskette->isEnabled());
  EXPECT_TRUE(w.cmdFichero->isEnabled());
  EXPECT_FALSE(w.Ended());
}

// The list holds five services but its header claims 32767. The label must show the header's
// number, which also makes it a long caption for the check of what fits.
TEST_F(DunescaWindow, TheWindowHasItsSizeAndEveryCaptionFits) {
  Write("Master.lst", WithHeaderCount(SummaryList(FixtureServices()), "32767"));
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  EXPECT_EQ(w.LabelCantidadServicios->text(), "Cantidad: 32767");
  ExpectSizeAndCaptionsThatFit(w);
}

// The count is 5 although only three services reach the report: the label counts the services of
// the list, not the lines written.
TEST_F(DunescaWindow, LabelsShowTheHeader) {
  Write("Master.lst", SummaryList(FixtureServices()));
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  // The separator comes from the user's locale as Windows-1252 text, so it is converted to UTF-8
  // before it is compared with the labels. With "/" the creation label reads "Generado el
  // 12/05/2005 09:30".
  const std::string sep = win1252::ToUtf8(AddsDateTime::Win_LocaleDateSeparator());
  auto day = [&sep](const char* d, const char* m) { return std::string(d) + sep + m + sep + "2005"; };
  EXPECT_EQ(w.LabelFechaCreacion->text().toStdString(), "Generado el " + day("12", "05") + " 09:30");
  EXPECT_EQ(w.LabelRangoFechas->text().toStdString(),
            "Desde el " + day("01", "05") + " hasta el " + day("11", "05"));
  EXPECT_EQ(w.LabelCantidadServicios->text(), "Cantidad: 5");
}

// Spreadsheets go when their name is made of the suite's stamps, whatever the case of the
// extension; one with any other name stays. Reports of other lists stay too, and only the file
// with this list's own report name is replaced.
TEST_F(DunescaWindow, ClearsOnlyTheSuitesOwnSpreadsheetsAndReplacesItsOwnReport) {
  Write("Master.lst", SummaryList({}));
  Write("20050512093000_20050501000000-20050511235959.xls", "old report");
  Write("20050512093000.XLS", "viewer copy");
  Write("Planilla de gastos.xls", "not ours");
  Write("20050101000000_20050101000000-20050131235959.txt", "an earlier Dunesca report");
  Write(ReportName(), "an older run of this list");
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  EXPECT_FALSE(Exists("20050512093000_20050501000000-20050511235959.xls"));
  EXPECT_FALSE(Exists("20050512093000.XLS"));
  EXPECT_TRUE(Exists("Planilla de gastos.xls"));
  EXPECT_TRUE(Exists("20050101000000_20050101000000-20050131235959.txt"));
  EXPECT_EQ(Read(ReportName()), "");  // a header only: an empty report
  EXPECT_EQ(w.ReportFile(), ReportName());
}

// Load() returns false after exactly one box and the window counts as ended. A file with no header
// at all falls under this, whereas a list with a header and no services loads and gives an empty
// report.
TEST_F(DunescaWindow, ListsThatGiveNoServicesEndTheProgram) {
  struct Case {
    const char* commandLine;
    const char* file;  // written as the list; nullptr none
    const char* message;
  };
  const char* kEmpty =
      "No se encontraron Servicios para procesar. El módulo se cerrará.\r\nRevise si su reporte no era nulo";
  const char* kBadName = "El nombre de la lista de servicios no es válido";
  const std::vector<Case> cases = {
      {"", nullptr, kEmpty},                 // no Master.lst
      {"ZZZZZZZZ.lst", "", kEmpty},          // empty file
      {"../Master.lst", nullptr, kBadName},  // outside the folder
      {"C:\\Master.lst", nullptr, kBadName},
  };
  for (const Case& c : cases) {
    if (c.file) Write(c.commandLine, c.file);
    ui::MessageScript boxes;
    wnPrincipal w(Prog(c.commandLine));
    ShownCaption shown;
    w.installEventFilter(&shown);
    EXPECT_FALSE(w.Load()) << c.commandLine;
    EXPECT_TRUE(w.Ended());
    EXPECT_EQ(shown.shows, 0) << "the window is never shown";
    ASSERT_EQ(boxes.shown().size(), 1u) << c.commandLine;
    // rfind(message, 0) == 0 asks whether the box text starts with the message, so what follows it
    // is left open. The box text is Windows-1252 and is converted first, since the expected texts
    // here are UTF-8.
    EXPECT_EQ(win1252::ToUtf8(boxes.shown()[0].text).rfind(c.message, 0), 0u) << boxes.shown()[0].text;
    EXPECT_EQ(boxes.shown()[0].title, "ToDunesca");
  }
  EXPECT_TRUE(std::filesystem::is_empty(Path("floppy")));
}

// Unlike a list without services, a report that fails leaves the program running: Load() still
// returns true, but ReportFile() is empty and both copy buttons are disabled.
TEST_F(DunescaWindow, AReportThatCouldNotBeWrittenIsNotOffered) {
  struct Case {
    std::string list;
    bool blockTheName;  // a folder stands where the report goes
    const char* message;
  };
  std::string badHeader = SummaryList(FixtureServices());
  // Overwrites the 14 digits of the creation stamp. The header then starts with a path-like field
  // from which no file name may be built, so the report is refused before any file is named after
  // it.
  badHeader.replace(0, 14, "..\\..\\etc\\x\t");  // not a stamp
  const std::vector<Case> cases = {
      {SummaryList(FixtureServices()), true, "No se pudo grabar completo el reporte"},
      {badHeader, false, "El encabezado de la lista de servicios no trae las fechas"},
  };
  for (const Case& c : cases) {
    Write("Master.lst", c.list);
    // A folder with something in it stands under the report's name, so the finished file cannot
    // take its place.
    if (c.blockTheName) std::filesystem::create_directories(Path(ReportName()) + "/x");
    ui::MessageScript boxes;
    wnPrincipal w(Prog(""));
    EXPECT_TRUE(w.Load());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(win1252::ToUtf8(boxes.shown()[0].text).rfind(c.message, 0), 0u) << boxes.shown()[0].text;
    EXPECT_EQ(w.ReportFile(), "");
    EXPECT_FALSE(w.cmdDiskette->isEnabled());
    EXPECT_FALSE(w.cmdFichero->isEnabled());
    w.cmdDiskette->click();  // disabled: nothing happens
    EXPECT_TRUE(std::filesystem::is_empty(Path("floppy")));
    // Removes the blocking folder, so that the next case fails for its header alone.
    std::filesystem::remove_all(Path(ReportName()));
  }
}

// Every message that names the report names it in one form: the drive's
// where the folder lies in one, "\" throughout.
TEST_F(DunescaWindow, MessagesNameTheReportInOneForm) {
  MapDrives();
  for (const MessageFolder& f : MessageFolders()) {
    SCOPED_TRACE(f.why);
    const std::string report = f.shown + "\\" + ReportName();
    Write(f.rel + "/Master.lst", SummaryList(FixtureServices()));
    std::filesystem::create_directories(Path(f.rel + "/" + ReportName() + "/x"));
    {
      ui::MessageScript boxes;
      wnPrincipal w(ProgIn(f));
      ASSERT_TRUE(w.Load());
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, "No se pudo grabar completo el reporte " + report + ".\r\n" +
                                           W("No hay reporte para copiar."));
    }
    std::filesystem::remove_all(Path(f.rel + "/" + ReportName()));
    wnPrincipal w(ProgIn(f));
    ASSERT_TRUE(w.Load());
    ExpectNoDisketteFor(w, Path("floppy"), report);
  }
}

TEST_F(DunescaWindow, DisketteCopiesToTheMappedDrive) {
  Write("Master.lst", SummaryList(FixtureServices()));
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  ui::MessageScript boxes;
  w.cmdDiskette->click();
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(Read("floppy/" + ReportName()), Fixture("dunesca_window_report.txt"));

  // Again: the shell asks before replacing; No keeps the copy there.
  Write("floppy/" + ReportName(), "kept");
  {
    ui::MessageScript again({ui::MsgResult::No});
    w.cmdDiskette->click();
    ASSERT_EQ(again.shown().size(), 1u);
    EXPECT_EQ(again.shown()[0].buttons, ui::MsgButtons::YesNoCancel);
  }
  EXPECT_EQ(Read("floppy/" + ReportName()), "kept");
}

TEST_F(DunescaWindow, DisketteWithoutADriveShowsTheShellsMessage) {
  Write("Master.lst", SummaryList(FixtureServices()));
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  // Neither turn has a usable drive: the first maps none, the second maps a folder that does not
  // exist. The copy must report this in one box and must not create the missing folder to get its
  // way.
  for (const std::string& drive : {std::string(), Path("not-mounted")}) {
    MapDiskette(drive);
    ui::MessageScript boxes;
    w.cmdDiskette->click();
    ASSERT_EQ(boxes.shown().size(), 1u) << drive;
    const std::string text = win1252::ToUtf8(boxes.shown()[0].text);
    EXPECT_NE(text.find("No se puede copiar"), std::string::npos) << text;
    EXPECT_NE(text.find("no está disponible"), std::string::npos) << text;
    EXPECT_FALSE(Exists("not-mounted"));
  }
  EXPECT_FALSE(w.Ended());
}

TEST_F(DunescaWindow, FicheroOpensAtTheStoredFolderAndCopiesIntoTheChosenOne) {
  std::filesystem::create_directories(Path("Informes/Mayo"));
  Write("Master.lst", SummaryList(FixtureServices()));
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());

  // The stored folder comes from the per-user store, section ToDunesca.
  UserSettingsStore::Current().SaveSetting("ZentarroGlobal", "ToDunesca", "Mirlento", Path("Informes"));
  FolderDialogAnswer answer;
  // The answer is armed before the click, because the dialog opens within click() and the copy is
  // checked as soon as that returns.
  answer.Arm(QString::fromStdString(Path("Informes/Mayo")));
  w.cmdFichero->click();
  EXPECT_TRUE(answer.seen);
  EXPECT_EQ(answer.title, "Grabar en");
  EXPECT_EQ(answer.openedAt.toStdString(), Path("Informes"));
  EXPECT_EQ(Read("Informes/Mayo/" + ReportName()), Fixture("dunesca_window_report.txt"));

  // No setting: the program's own folder; a cancel copies nothing.
  UserSettingsStore::Current().SaveSetting("ZentarroGlobal", "ToDunesca", "Mirlento", "");
  std::string startedAt;
  // Replaces the dialog by a function that notes the starting folder and returns no folder, which
  // stands for a cancel.
  CompanyReportWindow::SetFolderChooser([&startedAt](QWidget*, const std::string&, const std::string& start) {
    startedAt = start;
    return std::optional<std::string>();
  });
  ui::MessageScript boxes;
  w.cmdFichero->click();
  // The chooser is set on the class, not on one window, and holds a reference to the local
  // startedAt. It has to be taken back before this test ends, or a later window would call it with
  // that string gone.
  CompanyReportWindow::SetFolderChooser(nullptr);
  EXPECT_EQ(startedAt, dir_.string());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(std::filesystem::is_empty(Path("floppy")));
}

// A folder chosen for the copy whose text would lead into the program's
// own folder or a sibling installation's is refused, and nothing is
// written anywhere.
TEST_F(DunescaWindow, FicheroRefusesAFolderWhoseTextLeadsElsewhere) {
  FicheroRefusesEveryStrayPick<wnPrincipal>(SummaryList(FixtureServices()));
}

// Leaving hides the window and marks it ended but does not clean up: even the empty report of a
// list without services stays in the folder.
TEST_F(DunescaWindow, SalirEnds) {
  Write("Master.lst", SummaryList({}));
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  w.cmdSalir->click();
  EXPECT_TRUE(w.Ended());
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(Exists(ReportName()));  // the report stays
}

// "&Salir" pressed while the report is written (the window serves its
// events) is not served: the report is written whole and offered.
TEST_F(DunescaWindow, SalirWhileTheReportIsWrittenIsNotServed) {
  Write("Master.lst", SummaryList(FixtureServices()));
  ui::MessageScript boxes;
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(LoadWithSalirClickedMidWay(w));
  EXPECT_FALSE(w.Ended());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.ReportFile(), ReportName());
  EXPECT_EQ(Read(ReportName()), Fixture("dunesca_window_report.txt"));
  EXPECT_TRUE(boxes.shown().empty());
  // The same button works once loading is over, which shows that the earlier click was ignored
  // because of the writing and not because the button was dead.
  QTest::mouseClick(w.cmdSalir, Qt::LeftButton);
  EXPECT_TRUE(w.Ended());
}

}  // namespace
