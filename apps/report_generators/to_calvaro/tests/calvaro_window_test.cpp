// ToCalvaro's real window on the offscreen platform: the list read from the
// working folder, the spreadsheet written at start and read back by an
// independent reader, the copies and the opening of the file.
#include "apps/report_generators/to_calvaro/calvaro_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "apps/report_generators/report_window/tests/report_window_test_support.h"
#include "core/base/win1252.h"
#include "test_support/gui/document_opener.h"
#include "test_support/gui/message_box_keys.h"
#include "test_support/gui/url_catcher.h"
#include "test_support/gui/wait.h"
#include "test_support/xls_reader.h"
#include "ui_helpers/base/message_box.h"

namespace {

using calvaro::wnPrincipal;

ServiceRecord Service(const std::string& code, const std::string& plate, const std::string& total) {
  ServiceRecord r;
  r.CodAutorizacion = code;
  r.Numero = "20050502001";
  r.Empresa = "CALVARO";
  r.Patente = plate;
  r.Titular = win1252::FromUtf8("Pérez, José");
  r.Vehiculo = "Renault";
  r.Color = "Gris";
  r.TipoServicioInicial = "Remolque";
  r.TipoServicioFinal = "Remolque";
  r.FinalPrecioTotal = total;
  r.HoraInicio = DateTime::FromParts(2005, 5, 2, 8, 5);
  return r;
}

// Two services of 100.00 and 50.50.
std::string TwoServices() {
  return SummaryList({Service("AB123456/01", "AB 123 CD", "100"), Service("AB-123456 02", "XY 9", "50,5")});
}

std::string Amount(int r, int c, const std::string& repr) {
  return "R" + std::to_string(r) + "C" + std::to_string(c) + " number " + repr +
         " fmt=\"#,##0.00\" font=0 align=3 locked=0 hidden=0\n";
}
std::string Text(int r, int c, const std::string& utf8, int align = 3) {
  return "R" + std::to_string(r) + "C" + std::to_string(c) + " text \"" + utf8 +
         "\" fmt=\"General\" font=0 align=" + std::to_string(align) + " locked=0 hidden=0\n";
}

class CalvaroWindow : public ReportWindowTest {
 protected:
  CalvaroWindow() : ReportWindowTest("ToCalvaro", ".xls") {}
};

TEST(CalvaroListLines, OnlyLinesEndedByCrLfAreTaken) {
  struct Case {
    const char* text;
    std::vector<std::string_view> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"H\r\nA\r\nB\r\n", {"H", "A", "B"}},
      {"H\r\nA\r\nB", {"H", "A"}},         // a last line without CR LF
      {"H\r\nA\r\n\r\n", {"H", "A", ""}},  // two CR LF at the end: an empty line
      {"H\r\n\r\nA\r\n", {"H", "", "A"}},  // an empty line between
      {"no line end", {""}},               // one empty header line
      {"\r\n", {""}},
  };
  for (const Case& c : cases) {
    const ModOstrevo::TextLines lines = calvaro::ListLines(c.text);
    std::vector<std::string_view> got;
    for (size_t i = 0; i < lines.size(); ++i) got.push_back(lines[i]);
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

TEST_F(CalvaroWindow, WritesTheFirmsSheetAtStartAndAReaderReadsItBack) {
  Write("ABCDEFGH.lst", TwoServices());
  ui::MessageScript boxes;
  wnPrincipal w(Prog("ABCDEFGH.lst"));
  ShownCaption shown;
  w.installEventFilter(&shown);
  ASSERT_TRUE(w.Load());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(shown.caption, "ToCalvaro");
  EXPECT_EQ(w.objectName(), "wnPrincipal");
  EXPECT_EQ(w.LabelNombreCia->text(), "ToCalvaro");
  EXPECT_EQ(w.ListaGeneral->count(), 3);
  EXPECT_FALSE(w.ListaGeneral->geometry().intersects(w.rect()));  // never seen
  EXPECT_EQ(w.ReportFile(), ReportName());
  EXPECT_EQ(w.cmdSalir->property("Tag").toString().toStdString(), ReportName());
  const std::string sep = win1252::ToUtf8(AddsDateTime::Win_LocaleDateSeparator());
  EXPECT_EQ(w.LabelRangoFechas->text().toStdString(),
            "Desde 01" + sep + "05" + sep + "2005 hasta 11" + sep + "05" + sep + "2005");
  EXPECT_EQ(w.LabelCantidadServicios->text(), "Cantidad: 2");

  const std::string got = ReadWithXlrd(Path(ReportName()), true);
  EXPECT_EQ(got.rfind("biff 20\nsheet 9 12\n", 0), 0u) << got;
  for (const std::string& want :
       {Text(4, 2, "AB") + Text(4, 3, "123456") + Text(4, 4, "01") + Text(4, 5, "20050502001"),
        Text(4, 8, "AB123CD") + Text(4, 9, "Pérez, José", 1), Amount(4, 12, "100.0"),
        Text(5, 3, "123456") + Text(5, 4, "02"), Amount(5, 12, "50.5"), Amount(7, 6, "150.5"),
        Amount(8, 6, "31.605"), Amount(9, 6, "182.105")})
    EXPECT_NE(got.find(want), std::string::npos) << want << "\n" << got;
  EXPECT_TRUE(w.cmdDiskette->isEnabled());
  EXPECT_TRUE(w.cmdMostrar->isEnabled());
}

TEST_F(CalvaroWindow, TheWindowHasItsSizeAndEveryCaptionFits) {
  Write("Master.lst", WithHeaderCount(TwoServices(), "32767"));
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  EXPECT_EQ(w.LabelCantidadServicios->text(), "Cantidad: 32767");
  ExpectSizeAndCaptionsThatFit(w);
}

TEST_F(CalvaroWindow, ListEndingsAsTheProgramCutsThem) {
  struct Case {
    std::string tail;  // after the two services' text
    const char* rows;  // "sheet <rows> 12"
  };
  std::string text = TwoServices();
  const std::vector<Case> cases = {
      {"", "sheet 9 12"},
      {"\r\n", "sheet 10 12"},         // an empty line: a service row of empty texts
      {"3\tcut short", "sheet 9 12"},  // a last line without CR LF is not read
  };
  for (const Case& c : cases) {
    Write("Master.lst", text + c.tail);
    wnPrincipal w(Prog(""));
    ASSERT_TRUE(w.Load());
    const std::string got = ReadWithXlrd(Path(ReportName()), true);
    EXPECT_NE(got.find(c.rows), std::string::npos) << c.tail << "\n" << got;
  }
}

TEST_F(CalvaroWindow, ClearsOnlyTheSuitesOwnSpreadsheets) {
  Write("Master.lst", SummaryList({}));
  Write("20040101000000_20040101000000-20040131235959.xls", "an older report");
  Write("20040101000000.xls", "the viewer's copy");
  Write("Gastos.xls", "the user's own sheet");
  Write("Informe Calvaro.XLS", "the user's own sheet");
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  EXPECT_FALSE(Exists("20040101000000_20040101000000-20040131235959.xls"));
  EXPECT_FALSE(Exists("20040101000000.xls"));
  EXPECT_TRUE(Exists("Gastos.xls"));
  EXPECT_TRUE(Exists("Informe Calvaro.XLS"));
  EXPECT_EQ(ReadWithXlrd(Path(ReportName()), true).rfind("biff 20\nsheet 7 12\n", 0), 0u);
}

TEST_F(CalvaroWindow, AMissingListEndsWithoutShowingTheWindow) {
  ui::MessageScript boxes;
  wnPrincipal w(Prog("ZZZZZZZZ.lst"));
  ShownCaption shown;
  w.installEventFilter(&shown);
  EXPECT_FALSE(w.Load());
  EXPECT_TRUE(w.Ended());
  EXPECT_EQ(shown.shows, 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(
      win1252::ToUtf8(boxes.shown()[0].text),
      "No se encontraron Servicios para procesar. El módulo se cerrará.\r\nRevise si su reporte no era nulo");
  EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Information);
}

TEST_F(CalvaroWindow, ASheetThatCouldNotBeWrittenIsNotOffered) {
  Write("Master.lst", TwoServices());
  std::filesystem::create_directories(Path(ReportName()) + "/x");  // a folder where the file goes
  ui::MessageScript boxes;
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find("No se pudo grabar completo el reporte"), std::string::npos);
  EXPECT_EQ(w.ReportFile(), "");
  for (QPushButton* b : {w.cmdDiskette, w.cmdFichero, w.cmdMostrar}) EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(std::filesystem::is_empty(Path("floppy")));
}

// A list that gives no report: the user is told why, each reason in its
// own words, nothing is offered, and the working folder holds neither a
// report nor a temporary sheet.
TEST_F(CalvaroWindow, AListThatGivesNoReportIsToldWhyAndLeavesNoFile) {
  const std::string above = ": su TOTAL (SubTotal más IVA) supera el mayor importe que puede escribirse.";
  const std::string below =
      ": su TOTAL (SubTotal más IVA) es menor que el menor importe que puede escribirse.";
  const struct {
    std::string why, total;
    int services;
    bool stamps;          // the header carries the report's three stamps
    std::string message;  // after "No se pudo grabar el reporte <path>", or whole
  } cases[] = {
      {"a header without the report's stamps", "100", 2, false,
       "El encabezado de la lista de servicios no trae las fechas del reporte."},
      {"a header without stamps, its TOTAL beyond", "922337203685477", 1, false,
       "El encabezado de la lista de servicios no trae las fechas del reporte."},
      {"TOTAL above", "922337203685477", 1, true, above},
      {"TOTAL above, the SubTotal as well", "99999999999999", 8, true, above},
      {"SubTotal beyond what an amount holds", "99999999999999", 10, true, above},
      {"TOTAL below", "-762262151806180", 1, true, below},
      {"SubTotal below what an amount holds", "-99999999999999", 10, true, below},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string list =
        SummaryList(std::vector<ServiceRecord>(c.services, Service("AB123456/01", "AB 1", c.total)));
    if (!c.stamps) list.replace(0, 14, "Lunes\t");
    Write("Master.lst", list);
    ui::MessageScript boxes;
    wnPrincipal w(Prog(""));
    bool loaded = false;
    ASSERT_NO_THROW(loaded = w.Load());
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(w.Ended());
    ASSERT_EQ(boxes.shown().size(), 1u);
    const std::string told = c.stamps ? "No se pudo grabar el reporte " +
                                            win1252::ToUtf8(ospath::SuiteForm(dir_.string())) + "\\" +
                                            ReportName() + c.message
                                      : c.message;
    EXPECT_EQ(win1252::ToUtf8(boxes.shown()[0].text), told + "\r\nNo hay reporte para copiar.");
    EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Critical);
    EXPECT_EQ(w.ReportFile(), "");
    for (QPushButton* b : {w.cmdDiskette, w.cmdFichero, w.cmdMostrar}) EXPECT_FALSE(b->isEnabled());
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Master.lst", "floppy"}));
  }
}

// Every message that names the report names it in one form: the drive's
// where the folder lies in one, "\" throughout.
TEST_F(CalvaroWindow, MessagesNameTheReportInOneForm) {
  MapDrives();
  for (const MessageFolder& f : MessageFolders()) {
    SCOPED_TRACE(f.why);
    const std::string report = f.shown + "\\" + ReportName();
    const struct {
      std::string why, total;
      bool blocked;  // a folder stands where the report goes
      std::string message;
    } cases[] = {
        {"not written", "100", true, "No se pudo grabar completo el reporte " + report + "."},
        {"TOTAL above", "922337203685477", false,
         "No se pudo grabar el reporte " + report +
             W(": su TOTAL (SubTotal más IVA) supera el mayor importe que puede escribirse.")},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      Write(f.rel + "/Master.lst", SummaryList({Service("AB123456/01", "AB 1", c.total)}));
      if (c.blocked) std::filesystem::create_directories(Path(f.rel + "/" + ReportName() + "/x"));
      ui::MessageScript boxes;
      wnPrincipal w(ProgIn(f));
      ASSERT_TRUE(w.Load());
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, c.message + "\r\n" + W("No hay reporte para copiar."));
      std::filesystem::remove_all(Path(f.rel + "/" + ReportName()));
    }
    // A diskette drive that is not there.
    Write(f.rel + "/Master.lst", SummaryList({Service("AB123456/01", "AB 1", "100")}));
    wnPrincipal w(ProgIn(f));
    ASSERT_TRUE(w.Load());
    ExpectNoDisketteFor(w, Path("floppy"), report);
  }
}

TEST_F(CalvaroWindow, DisketteAndMostrar) {
  Write("Master.lst", TwoServices());
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  ui::MessageScript boxes;
  w.cmdDiskette->click();
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(Read("floppy/" + ReportName()), Read(ReportName()));
  EXPECT_EQ(ReadWithXlrd(Path("floppy/" + ReportName()), true).rfind("biff 20\nsheet 9 12\n", 0), 0u);

  MapDiskette("");
  w.cmdDiskette->click();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(win1252::ToUtf8(boxes.shown()[0].text).find("no está disponible"), std::string::npos);

  // Where the machine has no xdg-open, the desktop's own opener shows it.
  testing_support::StandInOpener noOpener(Path("bin/none"), std::nullopt);
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("file", &catcher, "open");
  w.cmdMostrar->click();
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), Path(ReportName()));
}

// Enter on the focused "&Diskette" presses it.
TEST_F(CalvaroWindow, EnterOnTheFocusedDisketteButtonCopiesTheReport) {
  Write("Master.lst", TwoServices());
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  w.show();
  QApplication::setActiveWindow(&w);
  w.cmdDiskette->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), w.cmdDiskette);
  ui::MessageScript boxes;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
  QApplication::sendEvent(w.cmdDiskette, &press);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(Read("floppy/" + ReportName()), Read(ReportName()));
}

// Mirlento names its report alike from the same list: a stray Enter on the
// replace question of "&Diskette" keeps the report already on the
// diskette; only Yes replaces it.
TEST_F(CalvaroWindow, AStrayEnterOnTheDiskettesReplaceQuestionKeepsTheReportThere) {
  Write("Master.lst", TwoServices());
  Write("floppy/" + ReportName(), "el reporte de Mirlento");
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  w.show();
  const auto boxes = testing_support::KeyOnBoxesOf([&] { w.cmdDiskette->click(); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Confirmar reemplazo de archivo");
  EXPECT_EQ(boxes[0].pressed, ui::MsgResult::No);
  EXPECT_EQ(Read("floppy/" + ReportName()), "el reporte de Mirlento");

  ui::MessageScript yes({ui::MsgResult::Yes});
  w.cmdDiskette->click();
  ASSERT_EQ(yes.shown().size(), 1u);
  EXPECT_EQ(Read("floppy/" + ReportName()), Read(ReportName()));
}

// "&Mostrar" never passes in silence: where no program of this machine shows
// the sheet, the user is told so and where the file is.
TEST_F(CalvaroWindow, MostrarTellsWhereTheSheetIsWhenNoProgramCanShowIt) {
  struct Case {
    const char* what;
    std::optional<std::string> opener;  // the stand-in xdg-open's last line
    bool told;
  };
  const Case cases[] = {
      {"no program for spreadsheets", "exit 3", true},
      {"a program shows it", "exit 0", false},
  };
  Write("Master.lst", TwoServices());
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::StandInOpener opener(Path(std::string("bin/") + c.what), c.opener);
    ui::MessageScript boxes;
    w.cmdMostrar->click();
    EXPECT_TRUE(testing_support::WaitFor([&] { return opener.Called(); }, 10000));
    EXPECT_EQ(opener.Opened(), Path(ReportName()));
    // The opener's verdict comes when it ends.
    testing_support::WaitFor([&] { return !boxes.shown().empty(); }, c.told ? 10000 : 1000);
    ASSERT_EQ(boxes.shown().size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(boxes.shown()[0].text, W("Ningún programa de este equipo puede mostrar el reporte.\r\n"
                                         "El archivo está en ") +
                                           ospath::SuiteForm(Path(ReportName())) + ".");
      EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Information);
    }
  }
}

TEST_F(CalvaroWindow, FicheroStartsAtTheStoredFolderOfRegistroCfg) {
  std::filesystem::create_directories(Path("Informes/Mayo"));
  Write("registro.cfg", "[ToCalvaro - Global]\r\nMirlento=" + Path("Informes") + "\r\n");
  Write("Master.lst", TwoServices());
  wnPrincipal w(Prog(""));
  ASSERT_TRUE(w.Load());
  FolderDialogAnswer answer;
  answer.Arm(QString::fromStdString(Path("Informes/Mayo")));
  w.cmdFichero->click();
  EXPECT_TRUE(answer.seen);
  EXPECT_EQ(answer.title, "Grabar en");
  EXPECT_EQ(answer.openedAt.toStdString(), Path("Informes"));
  EXPECT_EQ(Read("Informes/Mayo/" + ReportName()), Read(ReportName()));
  EXPECT_TRUE(Exists("registro.cfg"));
  EXPECT_EQ(Read("registro.cfg").find("Tipo"), std::string::npos);  // read, never written
}

// A folder chosen for the copy whose text would lead into the program's
// own folder or a sibling installation's is refused, and nothing is
// written anywhere.
TEST_F(CalvaroWindow, FicheroRefusesAFolderWhoseTextLeadsElsewhere) {
  FicheroRefusesEveryStrayPick<wnPrincipal>(TwoServices());
}

// "&Salir" pressed while the sheet is written (the window serves its
// events) is not served: the sheet is written whole and offered.
TEST_F(CalvaroWindow, SalirWhileTheSheetIsWrittenIsNotServed) {
  Write("ABCDEFGH.lst", TwoServices());
  ui::MessageScript boxes;
  wnPrincipal w(Prog("ABCDEFGH.lst"));
  ASSERT_TRUE(LoadWithSalirClickedMidWay(w));
  EXPECT_FALSE(w.Ended());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.ReportFile(), ReportName());
  EXPECT_TRUE(w.cmdMostrar->isEnabled());
  EXPECT_EQ(ReadWithXlrd(Path(ReportName()), true).rfind("biff 20\nsheet 9 12\n", 0), 0u);
  EXPECT_TRUE(boxes.shown().empty());
  QTest::mouseClick(w.cmdSalir, Qt::LeftButton);
  EXPECT_TRUE(w.Ended());
}

}  // namespace
