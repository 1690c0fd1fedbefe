// Pellamar's windows on the screens of a control room (each case runs on an
// Xvfb of 1366x768 and of 1024x768), without a window manager and under
// openbox: each window lies inside the work area, every visible control can
// be reached, none covers another and every caption fits.  At 1366x768 the
// main window shows all of its controls at once, with no scrolling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "apps/reports_admin/access_dialogs.h"
#include "apps/reports_admin/logic/user_database.h"
#include "apps/reports_admin/wn_comentario.h"
#include "apps/reports_admin/wn_diskette_cia.h"
#include "apps/reports_admin/wn_listing.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "core/base/win1252.h"
#include "core/files/adds_filedb.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/next_modal.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/window_manager.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"

extern bool g_noXServer;

namespace {

using testing_support::OuterRect;
using testing_support::ScreenMisfits;
using testing_support::ScreenName;
using testing_support::ShowSettled;
using testing_support::WaitFor;
using testing_support::WorkArea;

const char* const kPriceBoxes[] = {"PrecioMovidaUrbana",   "KmsAdicionales",          "PrecioKmAdicional",
                                   "KmsAdicionalesCamino", "PrecioKmAdicionalCamino", "PrecioPeajes",
                                   "HsAdicionalDemora",    "PrecioHAdicionalDemora",  "HsRescate",
                                   "PrecioHRescate"};

std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Whether a line of text shows whole in a box's editing line.
bool Whole(const QLineEdit* line, const QString& text) {
  // The line keeps two pixels clear on either side.
  const QMargins m = line->textMargins();
  return QFontMetrics(line->font()).horizontalAdvance(text) + 4 + m.left() + m.right() <= line->width();
}

// Every scrolled area of the window shows all of its content: nothing
// needs scrolling.
std::string ScrolledOutOfView(QWidget* window) {
  std::string out;
  for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
    if (!area->isVisibleTo(window) || !area->widget()) continue;
    const QRect content(area->widget()->mapTo(area->viewport(), QPoint(0, 0)), area->widget()->size());
    if (!area->viewport()->rect().contains(content))
      out += area->objectName().toStdString() + ": content " + Text(content) + " in a view of " +
             Text(area->viewport()->rect()) + "\n";
  }
  return out;
}

class PellamarScreens : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (g_noXServer) GTEST_SKIP() << "Xvfb is not installed";
    if (Managed()) {
      wm_ = std::make_unique<testing_support::WindowManager>();
      ASSERT_TRUE(wm_->ready()) << "openbox did not start";
    }
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    WriteTravesol("NO");
    // A table with every concept: the price group shows all its rows.
    std::ofstream(Path("GenPrecios.def"), std::ios::binary)
        << "[Valido]\r\nMovida Urbana=1\r\nKms. Adicionales=1\r\nKms. Adicionales Camino=1\r\nPeajes=1\r\n"
           "Adicional Demora=1\r\nHoras Rescate=1\r\n";
    FileDBTable companies;
    companies.Set(0, 0, "000");
    companies.Set(0, 1, "Calvaro Asistencia al Viajero");
    companies.Set(1, 0, "001");
    companies.Set(1, 1, "Dunesca Seguros Generales");
    ASSERT_TRUE(AddsFileDB::FileDB_Grabar(Path("Empresas.dbs"), companies));
    std::ofstream mobiles(Path("Moviles.ini"), std::ios::binary);
    for (size_t i = 0; i < kMobiles.size(); ++i)
      mobiles << "[Movil " << i + 1 << "]\r\nNombre=" << kMobiles[i] << "\r\n";
    mobiles.close();
    FileDBTable drivers;
    for (size_t i = 0; i < kDrivers.size(); ++i) {
      drivers.Set(i, 0, std::to_string(i + 1));
      drivers.Set(i, 1, kDrivers[i]);
    }
    ASSERT_TRUE(AddsFileDB::FileDB_Grabar(Path("Choferes.dbs"), drivers));
    std::filesystem::create_directories(Path("Eventos/Historico/2024-01/31"));
    std::ofstream(Path("Eventos/Historico/2024-01/31/A.tti"), std::ios::binary)
        << "[Cliente]\r\nNombre=Calvaro Asistencia al "
           "Viajero\r\n[Vehiculo]\r\nPatente=XYZ987\r\n[Servicio]\r\n"
           "Numero=20240131002\r\nUbicacion=Ruta 9 km 45\r\n[Finalizado]\r\nComentario=Demora: 0/&&/\r\n";
  }
  void TearDown() override {
    main_.reset();
    wm_.reset();
    TempDirTest::TearDown();
  }
  bool Managed() const { return GetParam(); }

  void WriteTravesol(const std::string& access) {
    std::ofstream(Path("Travesol.ini"), std::ios::binary)
        << "[General]\r\nAcceso por usuarios=" << access
        << "\r\n[Empresa Cliente]\r\nNombre=" << W("Grúas del Sur") << "\r\n";
  }

  // The main window started and shown on the screen.
  wnPrincipalList& Started() {
    main_ = std::make_unique<wnPrincipalList>();
    EXPECT_TRUE(main_->Start());
    EXPECT_TRUE(ShowSettled(main_.get(), Managed()));
    return *main_;
  }

  // The main window with a service found and shown.
  wnPrincipalList& Main() {
    wnPrincipalList& w = Started();
    w.findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 31));
    w.findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 1, 31));
    w.cmdBuscar_Click();
    auto* list = w.findChild<QListWidget*>("ListPreServicio");
    EXPECT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    QApplication::processEvents();
    return w;
  }

  // What the next modal window that `open` shows fails of the screen,
  // checked while it is up; `close` then ends it (by default as Escape
  // does).
  std::string MisfitsOfModal(
      const std::function<void()>& open,
      const std::function<void(QWidget*)>& close = [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }) {
    std::string result = "no modal window opened\n";
    testing_support::OnNextModal(open, [&](QWidget* m) {
      result =
          ShowSettled(m, Managed()) ? ScreenMisfits(m) : m->objectName().toStdString() + " never settled\n";
      close(m);
    });
    return result;
  }

  const std::vector<std::string> kDrivers = {W("María Fernanda de los Ángeles López"),
                                             W("Juan Bautista Rodríguez Echeverría"), "Pedro Gil"};
  const std::vector<std::string> kMobiles = {"Movil 1", W("Grúa Pesada Zona Norte Nº 12")};
  ui::MessageScript quiet_;
  std::unique_ptr<testing_support::WindowManager> wm_;
  std::unique_ptr<wnPrincipalList> main_;
};

TEST_P(PellamarScreens, TheMainWindowShowsEveryControlWithinReach) {
  wnPrincipalList& w = Main();
  for (int i = 1; i <= 10; ++i) ASSERT_TRUE(w.findChild<QLabel*>(QString("txt%1").arg(i))->isVisible()) << i;
  for (const char* box : kPriceBoxes) ASSERT_TRUE(w.findChild<QWidget*>(box)->isVisible()) << box;
  RecordProperty("outer", Text(OuterRect(&w)));
  EXPECT_EQ(ScreenMisfits(&w), "") << Text(OuterRect(&w));
  if (ScreenName() == "1366x768") {
    EXPECT_EQ(ScrolledOutOfView(&w), "");
  }

  // Tab goes from control to control, never stopping on the scrolled area
  // that holds them.
  QWidget* first = w.findChild<QWidget*>("SeekFechaIni");
  QWidget* f = first;
  int stops = 0;
  do {
    if ((f->focusPolicy() & Qt::TabFocus) && f->isVisibleTo(&w) && f->isEnabled() && f->window() == &w) {
      ++stops;
      EXPECT_FALSE(qobject_cast<QAbstractScrollArea*>(f) && !qobject_cast<QAbstractItemView*>(f) &&
                   !qobject_cast<QPlainTextEdit*>(f))
          << f->objectName().toStdString();
    }
    f = f->nextInFocusChain();
  } while (f != first && stops < 500);

  // Editing shows "&Grabar" beside "&Modificar".
  auto* modificar = w.findChild<QPushButton*>("cmdModificarServicio");
  modificar->click();
  ASSERT_TRUE(w.findChild<QPushButton*>("cmdGrabar")->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(ScreenMisfits(&w), "");
  if (ScreenName() == "1366x768") {
    EXPECT_EQ(ScrolledOutOfView(&w), "");
  }
  modificar->click();
}

TEST_P(PellamarScreens, ASavedPositionOffTheScreenOpensInsideTheWorkArea) {
  // Positions in twips as an earlier run on a larger screen, or on one with
  // a panel at the left and top, left them; a size saved with them is not
  // taken, the window keeping the size that fits this screen.
  const struct { double left, top; } saved[] = {{39000, 30000}, {-6000, -6000}, {60000, 9000}, {14000, 9000}};
  for (const auto& s : saved) {
    {
      auto store = ui::UserSettings("Zentarro");
      const QString section = ui::Q(ui::ExecutableName() + std::to_string(ui::ProgramRevision()));
      store->setValue(section + "/wnPrincipalList-Left", ui::Q(ui::FormatSingle(s.left)));
      store->setValue(section + "/wnPrincipalList-Top", ui::Q(ui::FormatSingle(s.top)));
      store->setValue(section + "/wnPrincipalList-Width", ui::Q(ui::FormatSingle(40000)));
      store->setValue(section + "/wnPrincipalList-Height", ui::Q(ui::FormatSingle(20000)));
    }
    wnPrincipalList& w = Started();
    const QRect outer = OuterRect(&w);
    EXPECT_TRUE(WorkArea().contains(outer)) << s.left << "," << s.top << ": " << Text(outer);
    main_.reset();  // saves its position, which the next case replaces
  }
}

TEST_P(PellamarScreens, EachSearchBoxIsAsWideAsWhatItHoldsAndTheListTakesTheRest) {
  wnPrincipalList& w = Main();
  // A date box fits a date of the user's short form, four-digit year and
  // all, and is no wider than a date needs.
  for (const char* name : {"SeekFechaIni", "SeekFechaFin"}) {
    auto* date = w.findChild<QDateEdit*>(name);
    date->setDate(QDate(2026, 12, 28));
    const QString shown = date->findChild<QLineEdit*>()->text();
    EXPECT_TRUE(shown.contains("2026")) << shown.toStdString();
    EXPECT_TRUE(Whole(date->findChild<QLineEdit*>(), shown)) << name << " " << date->width();
    EXPECT_LE(date->width(), date->sizeHint().width()) << name;
  }
  // The search's list of mobiles and drivers shows its longest names whole,
  // in the box and in the list that drops down; the service's own lists
  // (sharing their column with other boxes) in the list that drops down.
  const struct {
    const char* name;
    std::vector<std::string> items;
    bool box;
  } lists[] = {{"SeekMovil", kDrivers, true},
               {"SeekMovil", kMobiles, true},
               {"Movil", kMobiles, false},
               {"Chofer", kDrivers, false}};
  for (const auto& l : lists) {
    auto* combo = w.findChild<QComboBox*>(l.name);
    combo->showPopup();
    ASSERT_TRUE(WaitFor([&] { return combo->view()->isVisible(); }));
    const int dropped = combo->view()->viewport()->width();
    combo->hidePopup();
    for (const std::string& item : l.items) {
      const QString text = ui::Q(item);
      ASSERT_GE(combo->findText(text), 0) << l.name << " " << item;
      const int needed = QFontMetrics(combo->font()).horizontalAdvance(text);
      // A row of the list keeps a few pixels clear on either side.
      EXPECT_LE(needed + 8, dropped) << l.name << " " << item;
      if (l.box) {
        combo->setCurrentIndex(combo->findText(text));
        EXPECT_TRUE(Whole(combo->lineEdit(), text)) << l.name << " " << combo->width() << " " << item;
      }
    }
  }

  // The room the boxes leave goes to the list of services: a narrower
  // window narrows the list alone.
  const char* kept[] = {"SeekFechaIni", "SeekFechaFin", "SeekEmpresa", "SeekMovil", "Frame4"};
  std::map<std::string, int> before;
  for (const char* name : kept) before[name] = w.findChild<QWidget*>(name)->width();
  auto* list = w.findChild<QListWidget*>("ListPreServicio");
  const int listBefore = list->width();
  EXPECT_EQ(w.findChild<QWidget*>("Frame4")->width(), w.findChild<QWidget*>("Frame4")->sizeHint().width());
  w.resize(w.width() - 80, w.height());
  ASSERT_TRUE(WaitFor([&] { return list->width() != listBefore; }, 3000)) << "the window keeps its width";
  EXPECT_EQ(list->width(), listBefore - 80);
  for (const char* name : kept) EXPECT_EQ(w.findChild<QWidget*>(name)->width(), before[name]) << name;
}

TEST_P(PellamarScreens, TheCompanyWindowFits) {
  wnPrincipalList& w = Main();
  std::filesystem::create_directories(Path("Cias"));
  for (const char* program : {"Mirlento.exe", "ToCalvaro.exe", "ToDunesca.exe"})
    std::ofstream(Path(std::string("Cias/") + program)) << "";
  wnDisketteCia company(&w, w.TmpFileUnique);
  ASSERT_TRUE(company.Load());
  ASSERT_TRUE(ShowSettled(&company, Managed()));
  EXPECT_EQ(ScreenMisfits(&company), "") << Text(OuterRect(&company));
}

TEST_P(PellamarScreens, TheCommentWindowFitsWithEachKindOfComment) {
  wnPrincipalList& w = Main();
  wnComentario comment(&w);
  auto* kind = comment.findChild<QComboBox*>("TipoNewComentario");
  ASSERT_TRUE(ShowSettled(&comment, Managed()));
  for (int i = 0; i < kind->count(); ++i) {
    kind->setCurrentIndex(i);
    QApplication::processEvents();
    EXPECT_EQ(ScreenMisfits(&comment), "") << kind->currentText().toStdString();
  }
}

TEST_P(PellamarScreens, TheWordSearchFits) {
  wnPrincipalList& w = Main();
  w.findChild<QPushButton*>("cmdBuscarDentro")->click();
  auto* search = w.findChild<wnSearchReportes*>();
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(ShowSettled(search, Managed()));
  EXPECT_EQ(ScreenMisfits(search), "") << Text(OuterRect(search));
}

TEST_P(PellamarScreens, TheListingsBoxesFit) {
  wnPrincipalList& w = Main();
  ListadoEventos listing(&w);
  // The name of the file, asked with the offered name.
  EXPECT_EQ(MisfitsOfModal([&] { listing.GuardarListadoRTF(); }), "");
  // The question before printing, answered no.
  ui::RealMessageBoxes real;
  EXPECT_EQ(MisfitsOfModal([&] { EXPECT_FALSE(listing.ImprimirListado()); }), "");
}

TEST_P(PellamarScreens, TheLoginAndUserWindowsFit) {
  WriteTravesol("SI");
  {
    // An administrator; the start defines the program's rights, with their
    // descriptions, and grants them to the administrators.
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(Path("OstrevoUsuarios.db")), userdb::Result::Ok);
    ASSERT_EQ(db.AddUser("jefe", W("María Núñez"), "clave", {"admin"}), userdb::Result::Ok);
  }
  main_ = std::make_unique<wnPrincipalList>();
  bool started = false;
  // The login comes before the main window is shown.
  EXPECT_EQ(MisfitsOfModal([&] { started = main_->Start(); },
                           [](QWidget* login) {
                             login->findChild<QLineEdit*>("txtUsuario")->setText("jefe");
                             login->findChild<QLineEdit*>("txtClave")->setText("clave");
                             login->findChild<QPushButton*>("cmdAceptar")->click();
                           }),
            "");
  ASSERT_TRUE(started);
  ASSERT_TRUE(ShowSettled(main_.get(), Managed()));

  // The user administration, and from it the forms of a new user and of
  // the one chosen.
  std::string form, change;
  EXPECT_EQ(MisfitsOfModal(
                [&] { main_->findChild<QPushButton*>("cmdAdministrarUsuarios")->click(); },
                [&](QWidget* admin) {
                  form = MisfitsOfModal([&] { admin->findChild<QPushButton*>("cmdNuevo")->click(); });
                  admin->findChild<QListWidget*>("lstUsuarios")->setCurrentRow(0);
                  change = MisfitsOfModal([&] { admin->findChild<QPushButton*>("cmdModificar")->click(); });
                  static_cast<QDialog*>(admin)->reject();
                }),
            "");
  EXPECT_EQ(form, "");
  EXPECT_EQ(change, "");
}

TEST_P(PellamarScreens, TheFormOfTheFirstAdministratorFits) {
  WriteTravesol("SI");
  main_ = std::make_unique<wnPrincipalList>();
  // No user yet: the program asks for the administrator first.
  EXPECT_EQ(MisfitsOfModal([&] { EXPECT_FALSE(main_->Start()); }), "");
}

TEST_P(PellamarScreens, TheWindowsItOpensStayOnTheScreenWhereverTheMainWindowLies) {
  wnPrincipalList& w = Main();
  std::filesystem::create_directories(Path("Cias"));
  std::ofstream(Path("Cias/Mirlento.exe")) << "";
  // Made small and put in a corner of the screen, as a user may leave it.
  const QRect area = WorkArea();
  w.resize(600, 420);
  const struct {
    const char* corner;
    QPoint at;
  } corners[] = {{"bottom right", area.bottomRight() - QPoint(620, 460)}, {"top left", area.topLeft()}};
  for (const auto& corner : corners) {
    w.move(corner.at);
    ASSERT_TRUE(WaitFor([&] { return (OuterRect(&w).topLeft() - corner.at).manhattanLength() < 4; }, 5000))
        << Text(OuterRect(&w));
    {
      wnDisketteCia company(&w, w.TmpFileUnique);
      ASSERT_TRUE(company.Load());
      ASSERT_TRUE(ShowSettled(&company, Managed()));
      EXPECT_EQ(ScreenMisfits(&company), "") << corner.corner;
    }
    {
      wnComentario comment(&w);
      ASSERT_TRUE(ShowSettled(&comment, Managed()));
      EXPECT_EQ(ScreenMisfits(&comment), "") << corner.corner;
    }
    w.findChild<QPushButton*>("cmdBuscarDentro")->click();
    auto* search = w.findChild<wnSearchReportes*>();
    ASSERT_TRUE(ShowSettled(search, Managed()));
    EXPECT_EQ(ScreenMisfits(search), "") << corner.corner;
    search->hide();
    ListadoEventos listing(&w);
    EXPECT_EQ(MisfitsOfModal([&] { listing.GuardarListadoRTF(); }), "") << corner.corner;
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, PellamarScreens, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

}  // namespace
