// Pellamar's main window on the offscreen platform: start-up on a sample
// suite folder, user access, the search and the selected service, the
// summary list, the company-report window and the exit.  Message boxes are
// answered from a script.
#include "apps/reports_admin/wn_principal_list.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <regex>

#include "apps/reports_admin/access_dialogs.h"
#include "apps/reports_admin/logic/user_database.h"
#include "apps/reports_admin/wn_diskette_cia.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/service_line.h"
#include "suite_data/service_view.h"
#include "suite_data/suite_config.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"

namespace {

// Lists the combo's rows in their own order, so a comparison with the result checks order and
// repeated entries as well as content.
std::vector<std::string> Items(QComboBox* c) {
  std::vector<std::string> out;
  for (int i = 0; i < c->count(); ++i) out.push_back(ui::S(c->itemText(i)));
  return out;
}

// A name that matches no QLineEdit gives "?", so a renamed or missing box fails even the tests
// that expect an empty text.
std::string Text(QWidget* root, const char* name) {
  if (auto* e = root->findChild<QLineEdit*>(name)) return ui::S(e->text());
  return "?";
}

// The extension is matched with its case, and directory_iterator gives no fixed order: compare
// counts or a single name, not a longer list. A folder that does not exist makes it throw.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& ext) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ext) out.push_back(e.path().filename().string());
  return out;
}

// Gives each test a small suite folder of its own with user access switched off, so Start() asks
// for no login. The window is not made here: a test first changes the files it cares about, then
// calls Window() and Start(), because start-up is what reads them.
class PellamarWindowTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    // Only the path is set; the day's folder and files come from WriteHistory(), in the tests that
    // search.
    history_ = Path("Eventos/Historico");
    WriteSuite("NO");
  }
  void TearDown() override {
    // The window goes before the base class ends the temporary folder. Left to the member's
    // destructor, it would unload after TearDown(), and unloading still saves settings.
    window_.reset();
    TempDirTest::TearDown();
  }

  // Writes the suite's configuration and tables. The text files are replaced whole, so a test may
  // call it again with another access value before Start(). They are opened as binary to keep the
  // "\r\n" exactly as written.
  void WriteSuite(const std::string& access) {
    std::ofstream(Path("Travesol.ini"), std::ios::binary)
        << "[General]\r\nAcceso por usuarios=" << access
        << "\r\n[Empresa Cliente]\r\nNombre=" << W("Grúas Sur")
        << "\r\n[Abonados]\r\nNombre 1=Abonado Uno\r\nNombre 3=Calvaro Asistencia\r\n";
    FileDBTable companies;
    companies.Set(0, 0, "000");
    companies.Set(0, 1, "Calvaro Asistencia");
    companies.Set(1, 0, "001");
    // A company with a code and no name: the start-up test expects no row for it. "Calvaro
    // Asistencia" is both here and among the subscribers, and is expected twice.
    companies.Set(1, 1, "");
    companies.Set(2, 0, "002");
    companies.Set(2, 1, "Dunesca Seguros");
    ASSERT_TRUE(AddsFileDB::FileDB_Grabar(Path("Empresas.dbs"), companies));
    std::ofstream(Path("Moviles.ini"), std::ios::binary)
        << "[Movil 1]\r\nNombre=Movil 1\r\n[Movil 3]\r\nNombre=Movil 3\r\n[Movil 150]\r\nNombre=Movil "
           "150\r\n";
    FileDBTable drivers;
    drivers.Set(0, 0, "1");
    drivers.Set(0, 1, W("Pérez"));
    ASSERT_TRUE(AddsFileDB::FileDB_Grabar(Path("Choferes.dbs"), drivers));
  }

  // One day: a day-file line and a service file.
  void WriteHistory() {
    // Two services on 31 January 2024, one from each kind of store: number ...001 with plate
    // ABC123 as a line of the day file, number ...002 with plate XYZ987 as a service file. The
    // differing plates let a test tell which one the window shows.
    ServiceRecord r;
    r.Numero = "20240131001";
    r.Empresa = "Calvaro Asistencia";
    r.Patente = "ABC123";
    // The bar inside the value must survive the trip through ServiceToLine() and back; the search
    // test reads "Taller|Norte" again from the box.
    r.Destino = "Taller|Norte";
    r.FinalPrecioTotal = "150";
    FileDBTable day;
    day.Set(0, 0, "0");
    day.Set(0, 1, ModOstrevo::ServiceToLine(r));
    // Makes 2024-01 on the way, which the day file needs since it lies beside the folder 31, not
    // in it.
    std::filesystem::create_directories(history_ + "/2024-01/31");
    ASSERT_TRUE(AddsFileDB::FileDB_Grabar(history_ + "/2024-01/31.dbs", day));
    std::ofstream(history_ + "/2024-01/31/A.tti", std::ios::binary)
        << "[Cliente]\r\nNombre=Calvaro Asistencia\r\n[Vehiculo]\r\nPatente=XYZ987\r\n[Servicio]\r\nNumero="
           "20240131002\r\nUbicacion=Ruta 9\r\n[Evento]\r\nMovil Asignado=Movil 3\r\n[Finalizado]\r\n";
  }

  // Makes a window that is not started, so that the test can check what Start() returns. The
  // reference holds until the next call or TearDown(), as window_ owns the window.
  wnPrincipalList& Window() {
    window_ = std::make_unique<wnPrincipalList>();
    return *window_;
  }

  std::string Cias() const { return dir_.string() + "/Cias"; }

  std::string history_;
  std::unique_ptr<wnPrincipalList> window_;
};

TEST_F(PellamarWindowTest, StartUpFillsTheListsAndReservesTheListFile) {
  ui::MessageScript script;
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(ui::S(w.windowTitle()), W("Pellamar V:3,6:168 - Grúas Sur"));
  // The company table comes first, without its unnamed row, then the subscribers, with the gap at
  // number 2 skipped and the repeated name kept.
  EXPECT_EQ(Items(w.findChild<QComboBox*>("SeekEmpresa")),
            (std::vector<std::string>{"Calvaro Asistencia", "Dunesca Seguros", "Abonado Uno",
                                      "Calvaro Asistencia"}));
  // Mobiles first and then the drivers, in one list. Movil 150 is in Moviles.ini but is not
  // offered.
  EXPECT_EQ(Items(w.findChild<QComboBox*>("SeekMovil")),
            (std::vector<std::string>{"Movil 1", "Movil 3", W("Pérez")}));
  EXPECT_EQ(Items(w.findChild<QComboBox*>("Chofer")), (std::vector<std::string>{W("Pérez")}));
  EXPECT_TRUE(std::regex_match(w.TmpFileUnique, std::regex("[A-Z]{8}\\.lst")));
  // The file is on disk as soon as the start ends, before any summary is written; that is what
  // reserves the name.
  EXPECT_EQ(ListFiles(Cias(), ".lst"), std::vector<std::string>{w.TmpFileUnique});
  // Known from now on by the path it was made at.
  EXPECT_TRUE(std::filesystem::equivalent(w.SummaryListNative(), Cias() + "/" + w.TmpFileUnique));
  // With access switched off nobody has logged in: pricing is open to whoever is there, while user
  // administration stays closed.
  EXPECT_TRUE(w.findChild<QPushButton*>("cmdAsignar")->isEnabled());
  EXPECT_FALSE(w.findChild<QPushButton*>("cmdAdministrarUsuarios")->isEnabled());
  EXPECT_TRUE(script.shown().empty());

  // A second start never takes the same name.
  wnPrincipalList other;
  // The first window is still alive, so its file still holds its name; hence two files in the
  // folder below.
  ASSERT_TRUE(other.Start());
  EXPECT_NE(other.TmpFileUnique, w.TmpFileUnique);
  EXPECT_EQ(ListFiles(Cias(), ".lst").size(), 2u);
}

TEST_F(PellamarWindowTest, WithoutCompanyTableNoCompaniesNorSubscribers) {
  std::filesystem::remove(Path("Empresas.dbs"));
  ui::MessageScript script;
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  // The subscribers are missing too, although Travesol.ini still names two of them: without the
  // table the whole list stays empty. The mobiles do not depend on it.
  EXPECT_EQ(w.findChild<QComboBox*>("SeekEmpresa")->count(), 0);
  EXPECT_EQ(w.findChild<QComboBox*>("SeekMovil")->count(), 3);
}

TEST_F(PellamarWindowTest, ExitAsksAndRemovesTheListFile) {
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  {
    // The block ends this script before the next one begins, so each click meets its own answer.
    ui::MessageScript no({ui::MsgResult::No});
    w.cmdSalir_Click();
    ASSERT_EQ(no.shown().size(), 1u);
    EXPECT_EQ(no.shown()[0].title, "Salir de Pellamar");
    EXPECT_EQ(no.shown()[0].buttons, ui::MsgButtons::YesNo);
    // A "No" must leave the reserved file where it is, since the program goes on.
    EXPECT_EQ(ListFiles(Cias(), ".lst").size(), 1u);
  }
  ui::MessageScript yes({ui::MsgResult::Yes});
  w.cmdSalir_Click();
  EXPECT_TRUE(ListFiles(Cias(), ".lst").empty());
  std::string cfg;
  ASSERT_EQ(osfile::ReadAll(Path("registro.cfg"), cfg), osfile::ReadStatus::Ok);
  // Only the presence of the entry is checked, not its value.
  EXPECT_NE(cfg.find("DefUser"), std::string::npos);
}

// The window's position goes to the per-user store, which a test run keeps
// in a scratch folder of its own: the user's home is never written.
TEST_F(PellamarWindowTest, SavedPositionStaysOutOfTheUsersHome) {
  // The home is taken from the password database because it does not follow HOME, which a test run
  // points elsewhere. Paths are made canonical before comparing, so a symbolic link cannot make
  // equal folders look different.
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  const std::filesystem::path realHome = std::filesystem::weakly_canonical(pw->pw_dir);
  ui::MessageScript script;
  ASSERT_TRUE(Window().Start());
  window_.reset();  // the unload saves the position
  const std::filesystem::path store =
      std::filesystem::weakly_canonical(ui::S(ui::UserSettings("Zentarro")->fileName()));
  EXPECT_TRUE(std::filesystem::exists(store)) << store;
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  EXPECT_NE(std::filesystem::weakly_canonical(home), realHome);
  // rfind(prefix, 0) looks at position 0 alone, so 0 means "begins with". The added "/" keeps
  // /home/ana from matching /home/anabel/x. The next check also fails if the scratch folder lies
  // under the real home.
  EXPECT_EQ(store.string().rfind(std::filesystem::weakly_canonical(home).string() + "/", 0), 0u) << store;
  EXPECT_NE(store.string().rfind(realHome.string() + "/", 0), 0u) << store;
}

TEST_F(PellamarWindowTest, SearchShowsServicesAndTheFileOfTheSelectedOne) {
  WriteHistory();
  ui::MessageScript script;
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  // The range runs over a month's end and has data on one day only. The days without files must be
  // passed over silently: the test ends by checking that no box was shown.
  w.findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 30));
  w.findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 2, 2));
  w.cmdBuscar_Click();
  EXPECT_EQ(ui::S(w.findChild<QGroupBox*>("FrameListado")->title()), "Listado: 2 servicios.");
  auto* list = w.findChild<QListWidget*>("ListPreServicio");
  ASSERT_EQ(list->count(), 2);
  // The rows on screen and ListServicio must have the same length.
  ASSERT_EQ(w.ListServicio.size(), 2u);

  list->setCurrentRow(1);  // the service file
  EXPECT_EQ(Text(&w, "FileServicio"), "A.tti");
  // The suite folder keeps its own form here; what follows it is written with "\" and ends in one.
  EXPECT_EQ(Text(&w, "PathServicio"), dir_.string() + "\\Eventos\\Historico\\2024-01\\31\\");
  EXPECT_EQ(Text(&w, "Patente"), "XYZ987");
  EXPECT_EQ(ui::S(w.findChild<QGroupBox*>("FrameEvento")->title()), "Servicio: 20240131002");

  list->setCurrentRow(0);  // the day-file line: shown, but no file to write back
  EXPECT_EQ(Text(&w, "Patente"), "ABC123");
  EXPECT_EQ(Text(&w, "Destino"), "Taller|Norte");
  // Row 1 had filled these two boxes, so selecting a day-file line has to empty them, not just
  // leave them alone.
  EXPECT_EQ(Text(&w, "FileServicio"), "");
  EXPECT_EQ(Text(&w, "PathServicio"), "");

  w.cmdLimpiar_Click();
  EXPECT_EQ(Text(&w, "Patente"), "");
  EXPECT_EQ(ui::S(w.findChild<QGroupBox*>("FrameEvento")->title()), "Servicio:");
  // A cleared price is the money text of zero, not an empty box.
  EXPECT_EQ(Text(&w, "PrecioTotal"), ModOstrevo::MoneyText("0"));
  EXPECT_TRUE(script.shown().empty());
}

// The service group's four lists show no value of their own: blank at
// start, the shown service's values, and blank again once it is cleared.
TEST_F(PellamarWindowTest, TheServiceListsAreBlankUntilAServiceIsShown) {
  // The search covers a single day, with both ends the same date, and still finds both services:
  // the range includes its ends.
  WriteHistory();
  ui::MessageScript script;
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  const char* lists[] = {"TipoServicioInicial", "TipoServicioFinal", "Movil", "Chofer"};
  auto blank = [&](const char* when) {
    for (const char* name : lists) {
      auto* c = w.findChild<QComboBox*>(name);
      EXPECT_GT(c->count(), 0) << name;  // items to choose from, none chosen
      // Index and text are both checked, because an editable combo can show text while its index
      // is -1.
      EXPECT_EQ(c->currentIndex(), -1) << name << " " << when;
      EXPECT_EQ(ui::S(c->currentText()), "") << name << " " << when;
    }
  };
  blank("at start");
  w.findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 31));
  w.findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 1, 31));
  w.cmdBuscar_Click();
  auto* list = w.findChild<QListWidget*>("ListPreServicio");
  ASSERT_EQ(list->count(), 2);
  list->setCurrentRow(1);
  EXPECT_EQ(ui::S(w.findChild<QComboBox*>("Movil")->currentText()), "Movil 3");
  w.cmdLimpiar_Click();
  blank("after the clear");
}

TEST_F(PellamarWindowTest, SearchDatesAreShortDatesTypedAsAnOperatorTypesThem) {
  WriteHistory();
  ui::MessageScript script;
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  // Focus belongs to the active window; without this, focusWidget() would not report the date
  // boxes.
  QApplication::setActiveWindow(&w);
  auto* from = w.findChild<QDateEdit*>("SeekFechaIni");
  auto* to = w.findChild<QDateEdit*>("SeekFechaFin");
  from->setFocus();
  // The day first, then Enter to the second date, as the search flow goes.
  QTest::keyClicks(from, "30012024");
  QTest::keyClick(from, Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), to);
  QTest::keyClicks(to, "2/2/24");
  QTest::keyClick(to, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), to);
  // Digits typed without separators fill day, month and year in turn: 30012024 reads as
  // 30/01/2024. The second box takes separators, single digits and a two-digit year: 2/2/24
  // becomes 02/02/2024.
  EXPECT_EQ(from->text(), "30/01/2024");
  EXPECT_EQ(to->text(), "02/02/2024");
  w.cmdBuscar_Click();
  EXPECT_EQ(ui::S(w.findChild<QGroupBox*>("FrameListado")->title()), "Listado: 2 servicios.");
}

TEST_F(PellamarWindowTest, SearchNamesADayFileWithDamagedRecords) {
  WriteHistory();
  // An append that never finished left half a record at the end.
  std::ofstream(history_ + "/2024-01/31.dbs", std::ios::binary | std::ios::app) << "1\xF4"
                                                                                << "20240131003\tCal";
  ui::MessageScript script({ui::MsgResult::Ok});
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  w.findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 31));
  w.findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 1, 31));
  w.cmdBuscar_Click();
  // The half record costs only itself: the whole line before it and the service file are still
  // found.
  EXPECT_EQ(w.ListServicio.size(), 2u);
  ASSERT_EQ(script.shown().size(), 1u);
  const std::string& text = script.shown()[0].text;
  EXPECT_NE(text.find(W("Registros dañados pasados por alto (1)")), std::string::npos) << text;
  // The message must also name the file, so that the operator knows which day is affected.
  EXPECT_NE(text.find("2024-01\\31.dbs"), std::string::npos) << text;
}

TEST_F(PellamarWindowTest, AHistoryFolderCutShortIsNotMadeAndTheSearchNamesIt) {
  WriteHistory();
  // Travesol.ini cut inside the history folder's value.
  std::ofstream(Path("Travesol.ini"), std::ios::binary)
      << "[General]\r\nAcceso por usuarios=NO\r\n[Directorios]\r\nHistorico=" << dir_.string()
      << "\\Eventos\\Histor";
  ui::MessageScript script({ui::MsgResult::Ok});
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  // Start-up goes on without the configured folder and does not create it: an empty new folder
  // would make a damaged setting look like a history without services. The suite's other folders
  // are still made, as the next check shows.
  EXPECT_FALSE(std::filesystem::exists(Path("Eventos/Histor")));
  EXPECT_TRUE(std::filesystem::is_directory(Path("Eventos/Nuevos/PData")));
  w.findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 30));
  w.findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 2, 2));
  w.cmdBuscar_Click();
  // The real folder, Eventos/Historico, still holds two services in this range; finding none shows
  // that the search kept to the configured path.
  EXPECT_EQ(w.ListServicio.size(), 0u);
  ASSERT_EQ(script.shown().size(), 1u);
  EXPECT_NE(script.shown()[0].text.find(W("No existe la carpeta del histórico: ") +
                                        ospath::SuiteForm(dir_.string()) + "\\Eventos\\Histor\\"),
            std::string::npos)
      << script.shown()[0].text;
  // Checked again because the search, too, must not create the folder.
  EXPECT_FALSE(std::filesystem::exists(Path("Eventos/Histor")));
}

TEST_F(PellamarWindowTest, SummaryListCarriesTheFiltersOfTheSearchThatFilledIt) {
  WriteHistory();
  ui::MessageScript script;
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  // Nothing searched yet: the header and no line.
  ASSERT_TRUE(w.WriteSummaryList());
  std::string text;
  ASSERT_EQ(osfile::ReadAll(w.SummaryListPath(), text), osfile::ReadStatus::Ok);
  // Guards the subtraction below: on a shorter text, size() - 4 would wrap around and substr would
  // throw.
  ASSERT_GE(text.size(), 4u);
  // The header ends with the number of services: a tab, "0" and the line end make these four
  // characters.
  EXPECT_EQ(text.substr(text.size() - 4), "\t0\r\n");

  w.findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 31));
  w.findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 1, 31));
  // A pattern in lower case: "calv*" matches "Calvaro Asistencia", the company of both services.
  // The empty mobile filters nothing.
  w.findChild<QComboBox*>("SeekEmpresa")->setEditText("calv*");
  w.findChild<QComboBox*>("SeekMovil")->setEditText("");
  w.cmdBuscar_Click();
  ASSERT_EQ(w.ListServicio.size(), 2u);
  // The boxes change after the search.
  w.findChild<QComboBox*>("SeekEmpresa")->setEditText("Otra");
  // Neither this date nor "Otra" may reach the file: the summary must describe the search that
  // gave its lines, not what the boxes say when it is written.
  w.findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2025, 5, 5));
  ASSERT_TRUE(w.WriteSummaryList());
  ASSERT_EQ(osfile::ReadAll(w.SummaryListPath(), text), osfile::ReadStatus::Ok);
  const ModOstrevo::SummaryList list = ModOstrevo::ParseSummaryList(text);
  EXPECT_EQ(list.company, "calv*");
  EXPECT_EQ(list.mobile, "");
  EXPECT_EQ(list.count, "2");
  EXPECT_EQ(list.lines, w.ListServicio);
  // The first eight characters are year, month and day; whatever follows them is left out of the
  // comparison.
  EXPECT_EQ(AddsCore::Var_DateToString(list.periodEnd).substr(0, 8), "20240131");
  size_t lines = 0;
  // Counts the line ends, stepping two characters past each one found. One header and two services
  // make 3.
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 3u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(PellamarWindowTest, CompanyWindowWithoutProgramsTellsAndCloses) {
  ui::MessageScript script({ui::MsgResult::Ok});
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  wnDisketteCia d(&w, w.TmpFileUnique);
  // Load() returns false after telling that there is no program to offer. The same window is
  // loaded again below, once the files exist.
  EXPECT_FALSE(d.Load());
  ASSERT_EQ(script.shown().size(), 1u);
  EXPECT_NE(script.shown()[0].text.find("No se encuentran interfaces"), std::string::npos);
  // The extension counts in capitals too, and for raro.exe.exe both endings are dropped from the
  // name shown.
  std::ofstream(Cias() + "/ToCalvaro.EXE") << "x";
  std::ofstream(Cias() + "/raro.exe.exe") << "x";
  EXPECT_TRUE(d.Load());
  auto* l = d.findChild<QListWidget*>("ListaCompanias");
  ASSERT_EQ(l->count(), 2);
  // The order ignores case: by character code "T" (84) would come before "r" (114) and ToCalvaro
  // would be first.
  EXPECT_EQ(ui::S(l->item(0)->text()), "raro");
  EXPECT_EQ(ui::S(l->item(1)->text()), "ToCalvaro");
  d.cmdIniciar_Click();  // nothing selected: nothing happens
  EXPECT_EQ(script.shown().size(), 1u);
  d.cmdSalir_Click();  // no program shown: only closes
  EXPECT_TRUE(d.PicFormTag().empty());
}

// A summary list that cannot be written is told, and no company window
// opens on an empty or stale list.
TEST_F(PellamarWindowTest, UnwritableSummaryListOpensNoCompanyWindow) {
  WriteHistory();
  // One box is expected; the second answer is a spare, so that an extra box shows up in the count
  // below.
  ui::MessageScript script({ui::MsgResult::Ok, ui::MsgResult::Ok});
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  w.cmdBuscar_Click();
  // A folder where the list file should be: no file can take its name.
  std::filesystem::remove(Cias() + "/" + w.TmpFileUnique);
  // A folder under that name stops the write even for root, whom file modes would not stop.
  std::filesystem::create_directory(Cias() + "/" + w.TmpFileUnique);
  // With a program to offer, the company window would have no reason of its own to refuse, so a
  // count of zero openings below means something.
  std::ofstream(Cias() + "/ToCalvaro.exe") << "x";
  // A company window that opens all the same is seen and closed.
  int opened = 0;
  QTimer closer;
  // A modal window runs its own event loop inside cmdDisketteCia_Click(), where this timer still
  // fires. Without it a window opened by mistake would hang the test instead of failing it.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<wnDisketteCia*>(QApplication::activeModalWidget())) {
      ++opened;
      d->cmdSalir_Click();
    }
  });
  closer.start(20);
  w.cmdDisketteCia_Click();
  closer.stop();
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(script.shown().size(), 1u);
  // The path as every message shows one: "\" throughout.
  const std::string list = w.SummaryListPath();
  EXPECT_EQ(script.shown()[0].text, "No se pudo grabar el resumen de reportes " +
                                        ospath::SuiteForm(dir_.string()) + "\\Cias\\" +
                                        list.substr(list.rfind('\\') + 1) + ".");
  EXPECT_EQ(script.shown()[0].icon, ui::MsgIcon::Critical);
}

// User access: the login dialog answered as a user would, on a timer.
class PellamarAccessTest : public PellamarWindowTest {
 protected:
  // Turns access on over the base's files. A test must then call MakeUser() and AnswerLogins()
  // before Start(), since the login dialog runs inside Start() and blocks until it is answered.
  void SetUp() override {
    PellamarWindowTest::SetUp();
    WriteSuite("SI");
  }
  // Makes a list with one user, jefe, with password "clave", in the groups given. Three rights are
  // defined; "precios" is granted to no group, and operadores may only enter the reports. The
  // database closes at the end, before the window opens the same file.
  void MakeUser(const std::vector<std::string>& groups) {
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(Path("OstrevoUsuarios.db")), userdb::Result::Ok);
    for (const char* k : {"reportes", "precios", "admsistema"})
      ASSERT_EQ(db.DefineRight(k, k), userdb::Result::Ok);
    ASSERT_EQ(db.GrantGroupRight("admin", "reportes"), userdb::Result::Ok);
    ASSERT_EQ(db.GrantGroupRight("admin", "admsistema"), userdb::Result::Ok);
    ASSERT_EQ(db.GrantGroupRight("operadores", "reportes"), userdb::Result::Ok);
    ASSERT_EQ(db.AddUser("jefe", W("María Núñez"), "clave", groups), userdb::Result::Ok);
  }
  // Answers every login dialog with these credentials.
  void AnswerLogins(const std::string& user, const std::string& password) {
    answers_ = 0;
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this, user, password] {
      // The cast gives null when no modal window is open or it is of another type; the timer then
      // simply tries again 20 ms later.
      auto* d = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      d->findChild<QLineEdit*>("txtUsuario")->setText(ui::Q(user));
      d->findChild<QLineEdit*>("txtClave")->setText(ui::Q(password));
      ++answers_;
      d->accept();
    });
    timer_.start();
  }
  QTimer timer_;
  int answers_ = 0;
};

TEST_F(PellamarAccessTest, AnAdministratorLogsInWithHisRights) {
  MakeUser({"admin"});
  // The login is typed in capitals; the window then reports it as the list holds it, "jefe".
  AnswerLogins("JEFE", "clave");
  ui::MessageScript script;
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(answers_, 1);
  EXPECT_EQ(w.Acceso().CurrentUser(), "jefe");
  EXPECT_EQ(w.Acceso().CurrentFullName(), W("María Núñez"));
  // "precios" was defined before and not granted to the group: no pricing.
  EXPECT_FALSE(w.findChild<QPushButton*>("cmdAsignar")->isEnabled());
  EXPECT_TRUE(w.findChild<QPushButton*>("cmdAdministrarUsuarios")->isEnabled());
  // Rights that were missing are defined and granted to the administrators.
  userdb::UserDatabase db;
  ASSERT_EQ(db.Open(Path("OstrevoUsuarios.db")), userdb::Result::Ok);
  // MakeUser() defined three rights and the start added the three that were missing. A right
  // already defined is left with the groups it had, which is why "precios" is still not granted.
  EXPECT_EQ(db.Rights().size(), 6u);
  EXPECT_TRUE(db.HasRight("jefe", "carga"));
  EXPECT_TRUE(db.HasRight("jefe", "gestion"));
  EXPECT_FALSE(db.HasRight("jefe", "precios"));
  EXPECT_TRUE(script.shown().empty());
}

TEST_F(PellamarAccessTest, AdminLockedFileKeepsUserAdministrationOff) {
  MakeUser({"admin"});
  // The file's presence is enough, its content being empty. This user has the right to administer,
  // so only the file can be what turns the button off.
  std::ofstream(Path("admin.locked")) << "";
  AnswerLogins("jefe", "clave");
  ui::MessageScript script;
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  EXPECT_FALSE(w.findChild<QPushButton*>("cmdAdministrarUsuarios")->isEnabled());
}

TEST_F(PellamarAccessTest, AWrongPasswordEndsTheProgramAndRemovesTheListFile) {
  MakeUser({"admin"});
  AnswerLogins("jefe", "otra");
  ui::MessageScript script({ui::MsgResult::Ok});
  wnPrincipalList& w = Window();
  EXPECT_FALSE(w.Start());
  // Three attempts are allowed, with one message after the last and none in between.
  EXPECT_EQ(answers_, 3);
  ASSERT_EQ(script.shown().size(), 1u);
  EXPECT_EQ(script.shown()[0].text,
            W("La clave o usuario ingresada no es correcta. La aplicación se cerrará"));
  // The window object is still alive here: the refused start itself removes the file, not the
  // destructor.
  EXPECT_TRUE(ListFiles(Cias(), ".lst").empty());
}

TEST_F(PellamarAccessTest, AUserWithoutReportsRightIsTurnedAway) {
  MakeUser({"operadores"});
  {
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(Path("OstrevoUsuarios.db")), userdb::Result::Ok);
    // The credentials are right but the group "otros" was granted nothing, so the refusal comes
    // from the missing right and not from the password.
    ASSERT_EQ(db.AddUser("ana", "Ana", "x", {"otros"}), userdb::Result::Ok);
  }
  AnswerLogins("ana", "x");
  ui::MessageScript script({ui::MsgResult::Ok});
  wnPrincipalList& w = Window();
  EXPECT_FALSE(w.Start());
  ASSERT_EQ(script.shown().size(), 1u);
  EXPECT_EQ(script.shown()[0].icon, ui::MsgIcon::Critical);
  EXPECT_TRUE(ListFiles(Cias(), ".lst").empty());
}

// A switch written by hand in lower case must not turn the logins off.
TEST_F(PellamarAccessTest, LowerCaseSwitchAsksTheLoginToo) {
  // Replaces the "SI" that SetUp() wrote.
  WriteSuite("si");
  MakeUser({"admin"});
  AnswerLogins("jefe", "clave");
  ui::MessageScript script;
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(answers_, 1);
  EXPECT_EQ(w.Acceso().CurrentUser(), "jefe");
  EXPECT_TRUE(w.findChild<QPushButton*>("cmdAdministrarUsuarios")->isEnabled());
}

TEST_F(PellamarAccessTest, SwitchedOffAsksNoLogin) {
  // No user list is made and no login timer is armed: a login dialog here would wait with nobody
  // to answer it.
  WriteSuite("no");
  ui::MessageScript script;
  wnPrincipalList& w = Window();
  ASSERT_TRUE(w.Start());
  EXPECT_TRUE(w.findChild<QPushButton*>("cmdAsignar")->isEnabled());
  EXPECT_FALSE(w.findChild<QPushButton*>("cmdAdministrarUsuarios")->isEnabled());
  EXPECT_EQ(w.Acceso().CurrentUser(), "");
}

}  // namespace
