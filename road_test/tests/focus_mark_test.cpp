// The focus mark of the three report programs as the screen shows it, with
// the real programs, on the control room's screen without a window manager
// and under openbox: each on its own on the desktop, and each shown inside
// Pellamar's company window.  A program starts with the keys on its first
// control and that control marked, Tab moves the mark through the window
// in reading order, and Space at start presses the first button (the copy
// to the diskette), never "&Salir".  Every key goes through the X server
// (xdotool) to wherever the keyboard focus is.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "road_test/tests/company_window_steps.h"
#include "test_support/file_bytes.h"
#include "ui_helpers/process/process.h"
#include "ui_helpers/x11/x11_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace road;

// A control of a program's window in the twips of its form.  A window
// wider than its form (Mirlento's grows with its longest name scheme)
// gives the extra width to the controls on its right, or stretches the
// one in between.
struct Control {
  enum Anchor { Left, Right, Stretch };
  std::string name;
  double left, top, width, height;
  Anchor anchor = Left;
};

struct Program {
  std::string name;
  std::string built;
  std::string report;  // the report's extension
  double formWidth, formHeight;
  // In Tab order, from the control that has the keys at start.
  std::vector<Control> chain;
  // It asks whether to write its report; Enter answers.
  bool asks = false;
  // Its first button copies the report to the diskette.
  bool diskette = false;
};

// A company program's column of buttons, by rows.
std::vector<Control> Column(const std::vector<std::pair<std::string, int>>& rows) {
  std::vector<Control> out;
  for (const auto& [name, row] : rows) out.push_back({name, 3270, 150 + 330.0 * row, 795, 315});
  return out;
}

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {"ToCalvaro", TOCALVARO_PROGRAM, ".xls", 4140, 1545,
       Column({{"cmdDiskette", 0}, {"cmdFichero", 1}, {"cmdMostrar", 2}, {"cmdSalir", 3}}), false, true},
      {"ToDunesca", TODUNESCA_PROGRAM, ".txt", 4140, 1545,
       Column({{"cmdDiskette", 0}, {"cmdFichero", 1}, {"cmdSalir", 3}}), false, true},
      {"Mirlento",
       MIRLENTO_PROGRAM,
       ".xls",
       4140,
       1380,
       {{"ComboPerfil", 90, 195, 1440, 315},
        {"ComboTipoNombre", 1665, 195, 1470, 315, Control::Stretch},
        {"cmdFichero", 3270, 90, 795, 285, Control::Right},
        {"cmdMostrar", 3270, 390, 795, 285, Control::Right},
        {"cmdSeleccionCampos", 3270, 690, 795, 285, Control::Right},
        {"cmdSalir", 3270, 990, 795, 285, Control::Right}},
       true,
       false},
  };
  return programs;
}

// The window as the screen shows it.
QImage Shot(x11::Window w) {
  x11::Sync();
  const x11::Rect g = x11::Geometry(w).value_or(x11::Rect{});
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, g.x, g.y, g.width, g.height)
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The window once it has taken in a key: changed from `before` (a key that
// changes nothing is waited for a while), then the same for half a second,
// however slowly a loaded machine paints it.
QImage SettledShot(x11::Window w, const QImage& before) {
  QImage now = Shot(w);
  for (int i = 0; i < 30 && now == before; ++i) {
    ::usleep(50000);
    now = Shot(w);
  }
  for (int same = 0, i = 0; same < 5 && i < 100; ++i) {
    ::usleep(100000);
    const QImage again = Shot(w);
    same = again == now ? same + 1 : 0;
    now = again;
  }
  return now;
}

// The window with no mark on it: each pixel as most of the shots show it
// (each control has the focus in fewer than half of them).
QImage Unmarked(const std::vector<QImage>& shots) {
  QImage rest = shots.front();
  for (int y = 0; y < rest.height(); ++y)
    for (int x = 0; x < rest.width(); ++x) {
      size_t most = 0;
      for (const QImage& a : shots) {
        size_t same = 0;
        for (const QImage& b : shots) same += a.pixel(x, y) == b.pixel(x, y);
        if (same > most) {
          most = same;
          rest.setPixel(x, y, a.pixel(x, y));
        }
      }
    }
  return rest;
}

QRect OnWindow(const Control& c, const Program& p, const QSize& window) {
  const double s = window.height() / p.formHeight;
  const double extra = window.width() - p.formWidth * s;
  const double left = c.left * s + (c.anchor == Control::Right ? extra : 0);
  const double width = c.width * s + (c.anchor == Control::Stretch ? extra : 0);
  return QRect(static_cast<int>(left), static_cast<int>(c.top * s), static_cast<int>(width),
               static_cast<int>(c.height * s));
}

// The control whose mark the shot shows: the one that holds every pixel in
// which the shot differs from the unmarked window.
std::string Marked(const QImage& shot, const QImage& rest, const Program& p) {
  QRect changed;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixel(x, y) != rest.pixel(x, y)) changed |= QRect(x, y, 1, 1);
  if (changed.isEmpty()) return "(ninguno)";
  for (const Control& c : p.chain)
    if (OnWindow(c, p, shot.size()).adjusted(-4, -4, 4, 4).contains(changed)) return c.name;
  return "(marca en " + std::to_string(changed.x()) + "," + std::to_string(changed.y()) + " " +
         std::to_string(changed.width()) + "x" + std::to_string(changed.height()) + ")";
}

// The marked control at start and after each of two rounds of Tab presses.
std::vector<std::string> MarksRound(x11::Window w, const Program& p) {
  std::vector<QImage> shots{SettledShot(w, QImage())};
  for (size_t i = 0; i < 2 * p.chain.size(); ++i) {
    if (!Key("Tab")) break;
    shots.push_back(SettledShot(w, shots.back()));
  }
  const QImage rest = Unmarked(shots);
  std::vector<std::string> marks;
  for (const QImage& shot : shots) marks.push_back(Marked(shot, rest, p));
  return marks;
}

std::vector<std::string> ExpectedMarks(const Program& p) {
  std::vector<std::string> marks;
  for (size_t i = 0; i <= 2 * p.chain.size(); ++i) marks.push_back(p.chain[i % p.chain.size()].name);
  return marks;
}

// The program, shown inside the company window or not, and the desktop.
using Case = std::tuple<size_t, bool, bool>;

class FocusMark : public CompanyWindowTest, public ::testing::WithParamInterface<Case> {
 protected:
  const Program& program() const { return Programs()[std::get<0>(GetParam())]; }
  bool inside() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    TempDirTest::SetUp();
    if (inside())
      StartPellamar(std::get<2>(GetParam()), {{program().name, program().built}});
    else
      PrepareSuite(std::get<2>(GetParam()), {{program().name, program().built}});
  }

  bool ReportIn(const fs::path& folder) const {
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == program().report) return true;
    return false;
  }

  // On its own on a bare X server nobody hands a new window the keys: the
  // operator clicks into it first, near its corner, where no control lies.
  void ClickIntoOnABareServer(Scenario& s, const std::string& what, const x11::Window& w) {
    if (inside() || managed_) return;
    s.Do("clic en " + what, [&w] {
      const x11::Rect g = x11::Geometry(w).value_or(x11::Rect{});
      PointerTo(QPoint(g.x + 5, g.y + 5));
      Xdo({"click", "1"});
    });
  }

  // From the program's window on the screen to the end of the checks.
  void Check(Scenario& s) {
    const Program& p = program();
    if (p.asks) {
      const std::string question = "la pregunta de " + p.name + " al iniciar";
      s.Wait(question, [this, p] { return (box_ = BoxOf(p.name)) != 0; });
      ClickIntoOnABareServer(s, question, box_);
      BoxWithTheKeys(s, question, p.name);
      s.Do("Enter", [] { Key("Return"); });
    }
    s.Wait("el reporte grabado", [this] { return ReportIn(dir_ / "Cias"); });
    if (p.asks) s.Wait("la pregunta cerrada", [this] { return !x11::Viewable(box_); });
    ClickIntoOnABareServer(s, p.name, program_);
    s.Wait(p.name + " con el teclado", [this] {
      seen_ = "foco en " + std::to_string(x11::InputFocus()) + ", ventana " + std::to_string(program_);
      return HasTheKeys(program_);
    });
    s.Do("el puntero lejos y Tab por la ventana", [this] {
      // Away from every window: no control is lit by the pointer.
      const auto root = x11::Geometry(x11::Root()).value_or(x11::Rect{});
      PointerTo(QPoint(root.width - 1, root.height - 1));
      marks_ = MarksRound(program_, program());
    });
    if (!p.diskette) return;
    s.Do("Espacio", [] { Key("space"); });
    s.Wait("la copia en el disquete o el programa terminado",
           [this] { return ReportIn(dir_ / "A") || !Alive(pid_); });
    s.Do("el programa sigue", [this] { aliveAfterSpace_ = Alive(pid_); });
  }

  void RunOnItsOwn(Scenario& s) {
    const std::string file = Path("Cias/" + program().name);
    s.Do("iniciar " + program().name, [this, file] {
      pid_ = ui::Spawn(file, {file});
      pids_.push_back(pid_);
    });
    s.Wait(program().name + " en el escritorio", [this] {
      // Its main window, not one of its boxes, which carry its name too.
      for (x11::Window w : ShownWindowsOf(pid_))
        if (x11::Title(w) == program().name && !x11::TransientFor(w)) program_ = w;
      return program_ != 0;
    });
    Check(s);
    s.Start();
    ASSERT_TRUE(testing_support::WaitFor([&] { return s.Done() || !s.Failure().empty(); }, 240000));
    ASSERT_TRUE(s.Done()) << s.Failure() << "\n" << seen_;
  }

  void RunInside(Scenario& s) {
    OpenCompanyWindow(s);
    ClickInTheList(s, program().name);
    StartInside(s, program().name);
    Check(s);
    CloseCompanyWindow(s);
    RunFromPlugins(s);
  }

  std::vector<std::string> marks_;
  bool aliveAfterSpace_ = false;
};

TEST_P(FocusMark, StartsOnTheFirstControlMarkedAndTabMovesTheMarkInReadingOrder) {
  WriteBytes(Path("Cias/Master.lst"), "20240131120000\t20240101000000\t20240131235959\t\t\t\t0\r\n");
  Scenario s;
  if (inside())
    RunInside(s);
  else
    RunOnItsOwn(s);
  if (HasFatalFailure()) return;
  EXPECT_EQ(marks_, ExpectedMarks(program()));
  if (program().diskette) {
    EXPECT_TRUE(aliveAfterSpace_) << "Espacio terminó " << program().name;
    EXPECT_TRUE(ReportIn(dir_ / "A"));
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& c) {
  return Programs()[std::get<0>(c.param)].name + (std::get<1>(c.param) ? "Inside" : "OnItsOwn") +
         (std::get<2>(c.param) ? "UnderOpenbox" : "WithoutWindowManager");
}

INSTANTIATE_TEST_SUITE_P(Programs, FocusMark,
                         ::testing::Combine(::testing::Range<size_t>(0, 3), ::testing::Bool(),
                                            ::testing::Bool()),
                         CaseName);

}  // namespace
