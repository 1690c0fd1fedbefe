// The whole road of a report under Xvfb: a history written by the demo's
// sample-suite generator, Pellamar's main window searching a few days of
// it, "»Plugins" handing the services found to Mirlento, ToCalvaro and
// ToDunesca in turn, each started from the Cias folder and shown inside
// the company report window, driven with the pointer and the keyboard as
// a user drives them, and the files they write, on the diskette too, read
// back against the services the search found.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/reports_admin/wn_diskette_cia.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "demo/sample_suite.h"
#include "road_test/tests/read_sheet.h"
#include "road_test/tests/road_steps.h"
#include "suite_data/service_line.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/window_manager.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/x11/x11_windows.h"

extern bool g_noXServer;

namespace {

namespace fs = std::filesystem;
using namespace road;

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t at = s.find(sep, from);
    parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

std::string Digits(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d.push_back(c);
  return d;
}

bool AllDigits(const std::string& s) { return !s.empty() && Digits(s) == s; }

// The amount a report reads from a service's price text ("" is 0).
double Amount(const std::string& text) {
  if (text.empty()) return 0;
  std::string t = text;
  for (char& ch : t)
    if (ch == ',') ch = '.';
  return CNumber(t);
}

double Round4(double v) { return std::nearbyint(v * 10000) / 10000; }

std::string Ymd(const DateTime& t) {
  const DateTime::Parts p = t.Split();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
  return buf;
}

std::string Hhmm(const DateTime& t) {
  const DateTime::Parts p = t.Split();
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d%02d", p.hour, p.minute);
  return buf;
}

// The authorisation code's parts as the firm Calvaro files them, for the
// code forms the sample suite hands out: "AS123456/01", "AS 123456",
// "AU12345" and plain digits (with or without a dash).
struct CodeParts {
  std::string producto, dossier, paso;
};
CodeParts CalvaroParts(const std::string& code) {
  if (code.rfind("AS ", 0) == 0) return {"AS", code.substr(3), ""};
  const size_t slash = code.find('/');
  if (code.rfind("AS", 0) == 0 && slash != std::string::npos)
    return {"AS", code.substr(2, slash - 2), code.substr(slash + 1)};
  if (code.rfind("AU", 0) == 0) return {"AU", code.substr(2), ""};
  return {"", code, ""};
}

// Mirlento's profile for the road: item, company, service number, plate,
// total, VAT and the totals row; the copies named by creation, start and
// end dates (scheme 2).
const char kRegistro[] =
    "[Mirlento - Global]\r\n"
    "Perfil 1=Ruta\r\n"
    "Perfil Ruta - 1=TRUE\r\n"
    "Perfil Ruta - 2=TRUE\r\n"
    "Perfil Ruta - 6=TRUE\r\n"
    "Perfil Ruta - 8=TRUE\r\n"
    "Perfil Ruta - 37=TRUE\r\n"
    "Perfil Ruta - 38=TRUE\r\n"
    "Perfil Ruta - 39=TRUE\r\n"
    "Tipo Nombre=1\r\n";

// The places of ToCalvaro's and ToDunesca's buttons on their form, in
// twips: the form is 4140 x 1380, the buttons' frame at (3210, -60).
constexpr double kFormWidth = 4140, kFormHeight = 1380;
constexpr double kButtonX = 3210 + 60 + 795 / 2.0;
constexpr double kDisketteY = -60 + 150 + 315 / 2.0;
constexpr double kSalirY = -60 + 1080 + 255 / 2.0;

// What the scenario saw while it ran.
struct Road {
  QPointer<wnDisketteCia> dialog;
  std::string listName, listText;
  std::string created, start, end;   // the list header's three stamps
  std::vector<std::string> offered;  // the programs of the company window
  x11::Window window = 0;            // the program shown now
  int pid = 0;
  x11::Window box = 0;  // a box or dialog of that program
  int waitsEnded = 0;   // "&Iniciar" waits that have returned
  long long lastTry = -1;
  std::map<std::string, std::string> reports;  // program -> its report as written
  std::map<std::string, bool> shownInside;     // program -> seen inside PicForm
  std::set<std::string> faults;                // what the windows must never do, seen while they ran
  std::string place;                           // where the program's window was last seen
  std::string Stamps() const { return created + "_" + start + "-" + end; }
  // Once every two seconds while a step waits: the user tries again when
  // a window did not answer.
  bool TimeToTry(const Scenario& s) {
    const long long t = s.InStep();
    if (lastTry >= 0 && t >= lastTry && t - lastTry < 2000) return false;
    lastTry = t;
    return true;
  }
};

class ReportRoad : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    suite_ = dir_ / "C" / "Ostrevo";
    cias_ = suite_ / "Cias";
    diskette_ = dir_ / "A";
    fs::create_directories(cias_);
    fs::create_directories(diskette_);
    ::setenv("OSTREVO_DRIVES", ("C=" + (dir_ / "C").string() + ";A=" + diskette_.string()).c_str(), 1);
    ospath::ReloadMaps();
  }
  void TearDown() override {
    EndOurPrograms();
    ::unsetenv("OSTREVO_DRIVES");
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }

  // Ends the report programs this test started that still run (a step
  // that failed); only our own children from our Cias folder.
  void EndOurPrograms() const {
    for (const auto& e : fs::directory_iterator("/proc")) {
      const std::string pid = e.path().filename().string();
      if (!AllDigits(pid)) continue;
      std::error_code ec;
      const fs::path exe = fs::read_symlink(e.path() / "exe", ec);
      if (ec || exe.parent_path() != cias_) continue;
      std::istringstream stat(ReadBytes(e.path() / "stat"));
      std::string self, name, state;
      int parent = 0;
      stat >> self >> name >> state >> parent;
      if (parent == ::getpid()) ::kill(std::stoi(pid), SIGKILL);
    }
  }

  // The numbers of the services the history holds for those days of March
  // 2011, read from the day folders' file names and the day files' keys.
  std::set<std::string> ServicesOnDisk(int firstDay, int lastDay) const {
    std::set<std::string> numbers;
    const fs::path month = suite_ / "Eventos" / "Historico" / "2011-03";
    for (int d = firstDay; d <= lastDay; ++d) {
      char dd[4];
      std::snprintf(dd, sizeof dd, "%02d", d);
      if (fs::is_directory(month / dd))
        for (const auto& e : fs::directory_iterator(month / dd))
          if (e.path().extension() == ".tti") numbers.insert(e.path().stem().string());
      for (const std::string& record : Split(ReadBytes(month / (std::string(dd) + ".dbs")), '\xF5')) {
        const std::string key = record.substr(0, record.find('\xF4'));
        if (!key.empty()) numbers.insert(key);
      }
    }
    return numbers;
  }

  void InstallPrograms() const {
    for (const auto& [name, built] :
         std::vector<std::pair<std::string, std::string>>{{"Mirlento", MIRLENTO_PROGRAM},
                                                          {"ToCalvaro", TOCALVARO_PROGRAM},
                                                          {"ToDunesca", TODUNESCA_PROGRAM}}) {
      fs::copy_file(built, cias_ / name, fs::copy_options::overwrite_existing);
      fs::permissions(cias_ / name, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
  }

  // The steps that every program takes: chosen in the list and started
  // with "&Iniciar", then found inside PicForm.
  void StartAndFind(Scenario& s, Road& road, const std::string& name) {
    s.Do("elegir " + name + " e iniciarlo", [&road, name] {
      auto* list = road.dialog->findChild<QListWidget*>("ListaCompanias");
      const auto items = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
      if (!items.isEmpty()) list->setCurrentItem(items.front());
      road.window = 0;
      road.pid = 0;
      road.box = 0;
      road.lastTry = -1;
      // "&Iniciar" waits while the program runs: pressed from a timer of
      // its own, the steps go on meanwhile.
      QTimer::singleShot(0, road.dialog, [&road] {
        road.dialog->findChild<QPushButton*>("cmdIniciar")->click();
        ++road.waitsEnded;
      });
    });
    s.Wait(name + " dentro de PicForm", [&road, name] {
      road.place = name + " not in PicForm's tag";
      if (!road.dialog || road.dialog->PicFormTag() != name) return false;
      road.place = name + " has no window inside the company window";
      road.window = FindBelow(static_cast<x11::Window>(road.dialog->winId()), name);
      if (!road.window) return false;
      road.pid = x11::OwnerPid(road.window);
      road.place = name + " not shown inside the company window";
      // Taken while its program still hides it, it shows once the program
      // has started.
      if (!x11::Viewable(road.window)) return false;
      // The X server holds the program's window inside our company window,
      // over the area of PicForm, where a widget of PicForm holds its place.
      QWidget* picForm = road.dialog->PicForm();
      const auto g = x11::Geometry(road.window);
      const QRect shown = g ? QRect(g->x, g->y, g->width, g->height) : QRect();
      bool placeHeld = false;
      for (QWidget* c : picForm->findChildren<QWidget*>())
        if (QRect(c->mapToGlobal(QPoint(0, 0)), c->size()) == shown) placeHeld = true;
      const QRect area(picForm->mapToGlobal(QPoint(0, 0)), picForm->size());
      road.shownInside[name] = placeHeld && area.contains(shown);
      // A program that has just resized its window is followed a moment
      // later.
      road.place = name + " at " + std::to_string(shown.x()) + "," + std::to_string(shown.y()) + " " +
                   std::to_string(shown.width()) + "x" + std::to_string(shown.height()) + ", PicForm at " +
                   std::to_string(area.x()) + "," + std::to_string(area.y()) + " " +
                   std::to_string(area.width()) + "x" + std::to_string(area.height()) +
                   (placeHeld ? "" : ", no widget there");
      if (!road.shownInside[name]) return false;
      EXPECT_GT(road.pid, 0);
      EXPECT_NE(road.pid, ::getpid());
      return true;
    });
  }

  void WaitEnded(Scenario& s, Road& road, const std::string& name, int count) {
    s.Wait(name + " terminado", [&road, count] {
      return road.waitsEnded == count && road.dialog && road.dialog->PicFormTag().empty();
    });
  }

  fs::path suite_, cias_, diskette_;
};

TEST_P(ReportRoad, SearchHandsTheListToEachProgramAndTheirFilesHoldTheServicesFound) {
  if (g_noXServer) GTEST_SKIP() << "Xvfb is not installed";
  if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  std::unique_ptr<testing_support::WindowManager> wm;
  if (GetParam()) {
    wm = std::make_unique<testing_support::WindowManager>();
    ASSERT_TRUE(wm->ready()) << "openbox did not start";
  }

  // 1. Ten days of closed services of March 2011, in the suite folder
  // C:\Ostrevo, with the three programs in its Cias folder.
  demo::SampleOptions options;
  options.months = 1;
  options.lastYear = 2011;
  options.lastMonth = 3;
  options.lastDay = 10;
  options.minPerDay = 3;
  options.maxPerDay = 6;
  demo::WriteSampleSuite(suite_.string(), "C:\\Ostrevo\\", options);
  InstallPrograms();
  // registro.cfg lies in the current folder, which the programs inherit.
  std::ofstream(suite_ / "registro.cfg", std::ios::binary) << kRegistro;
  fs::current_path(suite_);
  ModOstrevo::SetProgramFolder(suite_.string());

  // 2. Pellamar searches the 4th to the 7th.
  ui::MessageScript pellamarBoxes;
  auto w = std::make_unique<wnPrincipalList>();
  ASSERT_TRUE(w->Start());
  // A first start shows the whole window, centred on the screen.  Under a
  // window manager the frame is placed a moment after the window is mapped.
  const QRect screen = w->screen()->geometry();
  testing_support::WaitFor(
      [&] { return std::abs(w->frameGeometry().center().x() - screen.center().x()) <= 1; }, 5000);
  EXPECT_TRUE(screen.contains(w->frameGeometry()))
      << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x"
      << w->frameGeometry().height();
  EXPECT_LE(std::abs(w->frameGeometry().center().x() - screen.center().x()), 1);
  w->findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2011, 3, 4));
  w->findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2011, 3, 7));
  w->findChild<QPushButton*>("cmdBuscar")->click();
  std::vector<ServiceRecord> found;
  std::set<std::string> foundNumbers;
  for (std::string line : w->ListServicio) {
    found.push_back(ModOstrevo::LineToService(line));
    foundNumbers.insert(found.back().Numero);
  }
  ASSERT_EQ(foundNumbers, ServicesOnDisk(4, 7));
  ASSERT_EQ(found.size(), foundNumbers.size());
  ASSERT_LT(found.size(), ServicesOnDisk(1, 10).size());
  // The list carries what each report needs to show its work.
  int dunescaCodes = 0, calvaroCodes = 0, priced = 0;
  for (const ServiceRecord& r : found) {
    dunescaCodes +=
        !r.CodAutorizacion.empty() && r.CodAutorizacion.find_first_not_of("0123456789-") == std::string::npos;
    calvaroCodes += r.CodAutorizacion.rfind("AS", 0) == 0;
    priced += !r.FinalPrecioTotal.empty();
  }
  ASSERT_GT(dunescaCodes, 0);
  ASSERT_GT(calvaroCodes, 0);
  ASSERT_GT(priced, 0);

  // 3. "»Plugins" and the three programs in turn.
  Road road;
  Scenario s;
  // While a program runs, asked of the X server: "&Iniciar" stays disabled,
  // the program's window lies inside PicForm, and every box or dialog it
  // opens lies inside the company window or on the screen.
  s.Watch([&] {
    // A program runs from its start until its window is gone.
    if (!road.dialog || !Alive(road.pid)) return;
    const std::vector<x11::Window> shown = ShownWindowsOf(road.pid);
    if (!x11::Exists(road.window) && shown.empty()) return;
    const std::string name = win1252::ToUtf8(x11::Title(road.window));
    if (road.dialog->findChild<QPushButton*>("cmdIniciar")->isEnabled())
      road.faults.insert("\"&Iniciar\" habilitado mientras corre " + name);
    const auto rect = [](x11::Window b) {
      const auto g = x11::Geometry(b);
      return g ? QRect(g->x, g->y, g->width, g->height) : QRect();
    };
    const auto root = x11::Geometry(x11::Root());
    const QRect screen(0, 0, root ? root->width : 0, root ? root->height : 0);
    const QRect company = road.dialog->frameGeometry();
    QWidget* picForm = road.dialog->PicForm();
    const QRect area(picForm->mapToGlobal(QPoint(0, 0)), picForm->size());
    const auto where = [](const QRect& r) {
      return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
             std::to_string(r.height());
    };
    if (x11::Viewable(road.window) && !area.contains(rect(road.window)))
      road.faults.insert(name + " fuera de PicForm: " + where(rect(road.window)) + " en " + where(area));
    for (x11::Window b : shown) {
      const QRect r = rect(b);
      if (r.isNull()) continue;  // a box that went while it was looked at
      if (b == road.window) {
        road.faults.insert(name + " suelto en el escritorio: " + where(r));
      } else if (!company.contains(r) && !screen.contains(r)) {
        road.faults.insert("\"" + win1252::ToUtf8(x11::Title(b)) + "\" de " + name +
                           " fuera de la pantalla: " + where(r));
      }
    }
  });
  s.Wait(
      "la ventana de reportes para compañías",
      [&] {
        road.dialog = w->findChild<wnDisketteCia*>();
        if (!road.dialog || !road.dialog->isVisible()) return false;
        road.listName = w->TmpFileUnique;
        road.listText = ReadBytes(cias_ / road.listName);
        const std::vector<std::string> header =
            Split(road.listText.substr(0, road.listText.find("\r\n")), '\t');
        if (header.size() >= 3) {
          road.created = header[0];
          road.start = header[1];
          road.end = header[2];
        }
        auto* list = road.dialog->findChild<QListWidget*>("ListaCompanias");
        for (int i = 0; i < list->count(); ++i) road.offered.push_back(list->item(i)->text().toStdString());
        return true;
      },
      10000);

  // Mirlento: the remembered profile asks whether to write its report; the
  // user says yes with Enter, copies it with "&Fichero" to the diskette's
  // folder typed in the folder dialog, and leaves with "&Salir".
  StartAndFind(s, road, "Mirlento");
  s.Wait("la pregunta de Mirlento por el reporte", [&] {
    for (x11::Window b : ShownWindowsOf(road.pid))
      if (b != road.window && x11::Title(b) == "Mirlento" && Keys(b, "Return")) {
        road.box = b;
        road.lastTry = 0;  // again only if the box is still there in two seconds
        return true;
      }
    return false;
  });
  XlsWatch mirlentoWatch;
  s.Wait("el reporte de Mirlento", [&] {
    if (road.box && x11::Viewable(road.box) && road.TimeToTry(s)) Keys(road.box, "Return");
    return mirlentoWatch.Complete(cias_ / (road.Stamps() + ".xls"), road.reports["Mirlento"]);
  });
  s.Wait("el diálogo de carpetas de Fichero", [&] {
    road.box = ShownWindowOf(road.pid, "Grabar planilla en:");
    if (road.box) return true;
    if (road.TimeToTry(s)) Keys(road.window, "alt+f");
    return false;
  });
  s.Do("escribir la carpeta del diskette", [&] {
    Type(road.box, diskette_.string());
    Keys(road.box, "Return");
    road.lastTry = 0;
  });
  const auto mirlentoCopy = [&] {
    return diskette_ /
           (road.created.substr(0, 8) + "_" + road.start.substr(0, 8) + "-" + road.end.substr(0, 8) + ".xls");
  };
  s.Wait("la copia de Mirlento en el diskette", [&] {
    if (x11::Viewable(road.box) && road.TimeToTry(s)) Keys(road.box, "Return");
    return ReadBytes(mirlentoCopy()) == road.reports["Mirlento"];
  });
  s.Do("Salir de Mirlento", [&] { Keys(road.window, "alt+s"); });
  WaitEnded(s, road, "Mirlento", 1);

  // ToCalvaro writes its spreadsheet at start; "&Diskette" and "&Salir"
  // are clicked with the pointer.
  StartAndFind(s, road, "ToCalvaro");
  XlsWatch calvaroWatch;
  // Its report takes the name of Mirlento's, which it deletes at start.
  s.Wait("el reporte de ToCalvaro", [&] {
    return calvaroWatch.Complete(cias_ / (road.Stamps() + ".xls"), road.reports["ToCalvaro"]) &&
           road.reports["ToCalvaro"] != road.reports["Mirlento"];
  });
  s.Wait("la copia de ToCalvaro en el diskette", [&] {
    const std::string copy = ReadBytes(diskette_ / (road.Stamps() + ".xls"));
    if (copy.empty() && road.TimeToTry(s))
      ClickAt(road.window, kButtonX, kDisketteY, kFormWidth, kFormHeight);
    return copy == road.reports["ToCalvaro"];
  });
  s.Do("Salir de ToCalvaro", [&] { ClickAt(road.window, kButtonX, kSalirY, kFormWidth, kFormHeight); });
  WaitEnded(s, road, "ToCalvaro", 2);

  // ToDunesca writes its file at start; "&Diskette" is clicked, and
  // Pellamar's "&Cerrar" closes the program with the company window.
  StartAndFind(s, road, "ToDunesca");
  s.Wait("el reporte de ToDunesca", [&] {
    const fs::path report = cias_ / (road.Stamps() + ".txt");
    if (!fs::exists(report)) return false;
    road.reports["ToDunesca"] = ReadBytes(report);
    return true;
  });
  s.Wait("la copia de ToDunesca en el diskette", [&] {
    const fs::path copy = diskette_ / (road.Stamps() + ".txt");
    if (!fs::exists(copy) && road.TimeToTry(s))
      ClickAt(road.window, kButtonX, kDisketteY, kFormWidth, kFormHeight);
    return fs::exists(copy) && ReadBytes(copy) == road.reports["ToDunesca"];
  });
  s.Do("Cerrar de Pellamar", [&] { road.dialog->findChild<QPushButton*>("cmdSalir")->click(); });
  s.Wait("ToDunesca y la ventana de reportes cerrados",
         [&] { return road.waitsEnded == 3 && (!road.dialog || !road.dialog->isVisible()); });

  s.OnFailure([&] {
    if (road.pid > 0 && road.pid != ::getpid()) ::kill(road.pid, SIGKILL);
    EndOurPrograms();
    if (road.dialog) QTimer::singleShot(0, road.dialog.data(), &QDialog::reject);
  });
  QTimer::singleShot(0, [&] { s.Start(); });
  w->findChild<QPushButton*>("cmdDisketteCia")->click();  // returns when the company window has closed
  // The last step may hold only once the company window's wait is over.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!s.Done() && s.Failure().empty() && std::chrono::steady_clock::now() < until)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(s.Done()) << s.Failure() << "\n" << road.place;
  for (const std::string& fault : road.faults) ADD_FAILURE() << fault;
  EXPECT_TRUE(pellamarBoxes.shown().empty()) << pellamarBoxes.shown().front().text;

  // The summary list that Pellamar handed over: its header and the service
  // lines of the search, in list order.
  EXPECT_EQ(road.offered, (std::vector<std::string>{"Mirlento", "ToCalvaro", "ToDunesca"}));
  const std::vector<std::string> listLines = Split(road.listText, '\n');
  ASSERT_EQ(listLines.size(), found.size() + 2) << road.listText.substr(0, 200);
  const std::vector<std::string> header = Split(listLines[0].substr(0, listLines[0].size() - 1), '\t');
  ASSERT_EQ(header.size(), 7u) << listLines[0];
  EXPECT_EQ(header[1].substr(0, 8), "20110304");
  EXPECT_EQ(header[2].substr(0, 8), "20110307");
  EXPECT_EQ(header[6], std::to_string(found.size()));
  for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(listLines[i + 1], w->ListServicio[i] + "\r");
  ASSERT_EQ(road.created.size(), 14u);
  const size_t n = found.size();

  // Mirlento's sheet, read from the diskette's copy: the period row, the
  // profile's headers, one row per service and the totals.
  {
    const Sheet x = ReadSheet(mirlentoCopy());
    EXPECT_EQ(x.rows, static_cast<int>(n) + 3) << x.raw;
    EXPECT_EQ(x.Text(1, 1), "Desde:");
    EXPECT_EQ(Digits(x.Text(1, 2)), road.start.substr(0, 8));
    EXPECT_EQ(x.Text(1, 3), "Hasta:");
    EXPECT_EQ(Digits(x.Text(1, 4)), road.end.substr(0, 8));
    EXPECT_EQ(x.Text(1, 5), "Creado:");
    EXPECT_EQ(Digits(x.Text(1, 6)), road.created.substr(0, 12));
    const std::vector<std::string> heads = {"Nro. Item", "Empresa", "Número de Serv.", "Patente",
                                            "$ Total",   "I.V.A.",  "Resumen Final"};
    for (size_t c = 0; c < heads.size(); ++c) EXPECT_EQ(x.Text(2, static_cast<int>(c) + 1), heads[c]);
    double total = 0, vat = 0;
    for (size_t i = 0; i < n; ++i) {
      const ServiceRecord& r = found[i];
      const int row = static_cast<int>(i) + 3;
      EXPECT_EQ(x.Number(row, 1), static_cast<double>(i + 2)) << row;
      EXPECT_EQ(x.Text(row, 2), win1252::ToUtf8(r.Empresa)) << row;
      EXPECT_EQ(x.Text(row, 3), r.Numero) << row;
      EXPECT_EQ(x.Text(row, 4), win1252::ToUtf8(r.Patente)) << row;
      EXPECT_NEAR(x.Number(row, 5), Amount(r.FinalPrecioTotal), 1e-9) << r.Numero;
      EXPECT_NEAR(x.Number(row, 6), Amount(r.FinalPrecioTotal) * 0.21, 1e-9) << r.Numero;
      EXPECT_EQ(x.At(row, 7).kind, "empty");
      total += Amount(r.FinalPrecioTotal);
      vat += Round4(Amount(r.FinalPrecioTotal) * 0.21);
    }
    const int totals = static_cast<int>(n) + 3;
    EXPECT_NEAR(x.Number(totals, 5), total, 1e-6) << x.raw;
    EXPECT_NEAR(x.Number(totals, 6), vat, 1e-6);
    EXPECT_EQ(x.At(totals, 1).kind, "empty");
  }
  // The folder chosen for the copy is remembered for the next one.
  EXPECT_NE(ReadBytes(suite_ / "registro.cfg").find("Mirlento=" + diskette_.string()), std::string::npos);

  // ToCalvaro's sheet, from the diskette: the firm, the period, the
  // twelve headers, one row per service and the three total rows.
  {
    const Sheet x = ReadSheet(diskette_ / (road.Stamps() + ".xls"));
    EXPECT_EQ(x.rows, static_cast<int>(n) + 7) << x.raw;
    EXPECT_EQ(x.Text(1, 1), "Calvaro");
    const auto dmy = [](const std::string& stamp) {
      return stamp.substr(6, 2) + stamp.substr(4, 2) + stamp.substr(0, 4);
    };
    EXPECT_EQ(Digits(x.Text(2, 1)), dmy(road.start) + dmy(road.end)) << x.Text(2, 1);
    EXPECT_EQ(x.Text(3, 12), "Total final");
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
      const ServiceRecord& r = found[i];
      const int row = static_cast<int>(i) + 4;
      const CodeParts code = CalvaroParts(r.CodAutorizacion);
      std::string plate = r.Patente;
      std::erase(plate, ' ');
      EXPECT_EQ(x.MaybeText(row, 2), code.producto) << r.CodAutorizacion;
      EXPECT_EQ(x.Text(row, 3), code.dossier) << r.CodAutorizacion;
      EXPECT_EQ(x.MaybeText(row, 4), code.paso) << r.CodAutorizacion;
      EXPECT_EQ(Digits(x.Text(row, 1)), dmy(Ymd(r.HoraInicio))) << x.Text(row, 1);
      EXPECT_EQ(x.Text(row, 5), r.Numero);
      EXPECT_EQ(x.Text(row, 6), win1252::ToUtf8(r.TipoServicioInicial));
      EXPECT_EQ(x.Text(row, 7), win1252::ToUtf8(r.TipoServicioFinal));
      EXPECT_EQ(x.Text(row, 8), win1252::ToUtf8(plate));
      EXPECT_EQ(x.Text(row, 9), win1252::ToUtf8(r.Titular));
      EXPECT_EQ(x.Text(row, 10), win1252::ToUtf8(r.Vehiculo));
      EXPECT_EQ(x.Text(row, 11), win1252::ToUtf8(r.Color));
      EXPECT_NEAR(x.Number(row, 12), Amount(r.FinalPrecioTotal), 1e-9) << r.Numero;
      sum += Amount(r.FinalPrecioTotal);
    }
    const int sub = static_cast<int>(n) + 5;
    EXPECT_EQ(x.Text(sub, 5), "SubTotal");
    EXPECT_NEAR(x.Number(sub, 6), sum, 1e-6);
    EXPECT_EQ(x.Text(sub + 1, 5), "IVA");
    EXPECT_NEAR(x.Number(sub + 1, 6), Round4(sum * 0.21), 1e-6);
    EXPECT_EQ(x.Text(sub + 2, 5), "TOTAL");
    EXPECT_NEAR(x.Number(sub + 2, 6), sum + Round4(sum * 0.21), 1e-6);
  }

  // ToDunesca's file, from the diskette: one line of 22 characters for
  // every service with a numeric code, in list order.
  {
    std::string expected;
    for (const ServiceRecord& r : found) {
      std::string code = r.CodAutorizacion;
      std::erase(code, '-');
      std::erase(code, '_');
      code = code.substr(0, 6);
      if (!AllDigits(code)) continue;
      expected += std::string(6 - code.size(), '0') + code + Hhmm(r.HoraInicio) + Hhmm(r.HoraPasadoMovil) +
                  Hhmm(r.HoraLlegada) + Hhmm(r.HoraFinal) + "\r\n";
    }
    EXPECT_EQ(static_cast<int>(expected.size()), dunescaCodes * 24);
    EXPECT_EQ(ReadBytes(diskette_ / (road.Stamps() + ".txt")), expected);
  }

  for (const char* p : {"Mirlento", "ToCalvaro", "ToDunesca"}) EXPECT_TRUE(road.shownInside[p]) << p;

  w.reset();  // Pellamar ends: its summary list goes
  EXPECT_FALSE(fs::exists(cias_ / road.listName));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ReportRoad, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });

}  // namespace
