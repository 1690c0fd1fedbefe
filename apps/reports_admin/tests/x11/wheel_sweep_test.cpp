// The wheel in Pellamar's windows, turned through the X server (xdotool) on
// the control room's screens, without a window manager and under openbox.
// Over a drop-down list, date or number box that has not the focus it
// changes nothing: a service being edited keeps its mobile and its service
// type through "&Grabar", and the comment window keeps its kind; every such
// box of every window is swept.  The lists that only scroll go on scrolling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "apps/reports_admin/access_dialogs.h"
#include "apps/reports_admin/logic/user_database.h"
#include "apps/reports_admin/wn_comentario.h"
#include "apps/reports_admin/wn_diskette_cia.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "pellamar_on_x.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/wheel_over_boxes.h"
#include "test_support/gui/xvfb_server.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

using testing_support::NameOf;
using testing_support::RunTool;
using testing_support::ShowSettled;
using testing_support::TurnWheelAt;
using testing_support::WaitFor;
using testing_support::WheelTurns;
using ui::S;
using x_input::CentreOf;
using x_input::ClickAt;

// While alive, each message box that opens is answered with a real Enter
// once it holds the keyboard; their titles are kept.
class EnterOnBoxes {
 public:
  EnterOnBoxes() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || !box->isActiveWindow() || box == answered_) return;
      answered_ = box;
      titles_.push_back(S(box->windowTitle()));
      RunTool({"xdotool", "key", "Return"});
    });
    timer_.start(20);
  }
  const std::vector<std::string>& titles() const { return titles_; }
  bool Open() const { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }

 private:
  QTimer timer_;
  QPointer<QMessageBox> answered_;
  std::vector<std::string> titles_;
};

class PellamarWheel : public x_input::PellamarOnX {
 protected:
  ConfigSnapshot config_;

  void WriteSuite() override {
    std::ofstream(Path("Travesol.ini"), std::ios::binary)
        << "[General]\r\nAcceso por usuarios=NO\r\nConceptos Gasto 1=Combustible\r\nConceptos Gasto "
           "2=Peaje\r\n"
           "Conceptos Cobro 1=Peaje\r\nConceptos Cobro 2=Espera\r\n";
    std::ofstream(Path("GenPrecios.def"), std::ios::binary)
        << "[Valido]\r\nMovida Urbana=1\r\nKms. Adicionales=1\r\nPeajes=1\r\n";
    // Lists of several items, each of which a turn would move.
    WriteNames("Empresas.dbs", {"Calvaro Asistencia", "Dunesca Seguros", "Torvesa"});
    WriteNames("Choferes.dbs", {"Ana Gil", "Juan Paz", "Pedro Sol"}, 1);
    std::ofstream mobiles(Path("Moviles.ini"), std::ios::binary);
    for (int i = 1; i <= 4; ++i) mobiles << "[Movil " << i << "]\r\nNombre=Grua 0" << i << "\r\n";
    mobiles.close();
    // Enough services and note lines for the lists to scroll; the first
    // is the one edited.
    std::string notes;
    for (int i = 1; i <= 40; ++i)
      notes += "10:" + std::to_string(10 + i) + "> nota " + std::to_string(i) + "/&&/";
    std::filesystem::create_directories(Path(kDay));
    for (int i = 0; i < 40; ++i) {
      char file[16];
      std::snprintf(file, sizeof file, "S%02d.tti", i);
      std::ofstream(Path(std::string(kDay) + "/" + file), std::ios::binary)
          << "[Cliente]\r\nNombre=Calvaro Asistencia\r\n[Vehiculo]\r\nPatente=AB" << 100 + i
          << "\r\n[Servicio]\r\nNumero=20240131" << 100 + i
          << "\r\nTipo de Servicio Inicial=Traslado\r\n[Evento]\r\nMovil Asignado=Grua 01\r\n"
             "[Finalizado]\r\nTipo de Servicio=Remolque en Zona\r\nComentario=Chofer: Juan Paz/&&/"
          << notes << "\r\n";
    }
  }
  int ServicesOfTheDay() const override { return 40; }
  void SetUp() override {
    PellamarOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    main_ = window_.get();
    ASSERT_EQ(S(Combo("Movil")->currentText()), "Grua 01");
    ASSERT_EQ(S(Combo("TipoServicioInicial")->currentText()), "Traslado");
  }
  bool Managed() const { return GetParam(); }
  QComboBox* Combo(const char* name) { return main_->findChild<QComboBox*>(name); }
  QPushButton* Button(const char* name) { return main_->findChild<QPushButton*>(name); }
  // The service file of the selected service.
  std::string ServiceFile() {
    std::string s;
    osfile::ReadAll(Path(std::string(kDay) + "/" + S(main_->findChild<QLineEdit*>("FileServicio")->text())),
                    s);
    return s;
  }

  static constexpr const char* kDay = "Eventos/Historico/2024-01/31";
  wnPrincipalList* main_ = nullptr;
};

// "&Modificar" clicked, the focus on that button, the wheel turned over
// "Móvil:" and "Inicial:"; a plate typed, "&Grabar" clicked and its question
// answered "Sí" with Enter: the file gets the plate and keeps its mobile
// and its service type.
TEST_P(PellamarWheel, AnEditedServiceKeepsTheListsTheWheelPassedOver) {
  Activate();
  QPushButton* modificar = Button("cmdModificarServicio");
  ClickAt(CentreOf(modificar));
  ASSERT_TRUE(WaitFor([&] { return S(modificar->text()) == "&Cancelar" && modificar->hasFocus(); }))
      << S(modificar->text()) << " " << NameOf(QApplication::focusWidget());
  WheelTurns turns;
  const struct {
    const char* name;
    std::string holds;
  } lists[] = {{"Movil", "Grua 01"}, {"TipoServicioInicial", "Traslado"}};
  for (const auto& l : lists) {
    QComboBox* box = Combo(l.name);
    ASSERT_TRUE(box->isEnabled()) << l.name;
    for (bool up : {false, true, false}) {
      ASSERT_TRUE(TurnWheelAt(testing_support::PointOver(box), up, turns)) << l.name;
      EXPECT_EQ(S(box->currentText()), l.holds) << l.name << (up ? " up" : " down");
      EXPECT_EQ(QApplication::focusWidget(), modificar)
          << l.name << ": " << NameOf(QApplication::focusWidget());
    }
  }

  auto* patente = main_->findChild<QLineEdit*>("Patente");
  ClickAt(CentreOf(patente));
  ASSERT_TRUE(WaitFor([&] { return patente->hasFocus(); }));
  ASSERT_EQ(RunTool({"xdotool", "key", "ctrl+a"}), 0);
  ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "40", "ZZ999"}), 0);
  ASSERT_TRUE(WaitFor([&] { return S(patente->text()) == "ZZ999"; })) << S(patente->text());
  const std::string before = ServiceFile();
  {
    ui::RealMessageBoxes real;
    EnterOnBoxes boxes;
    ClickAt(CentreOf(Button("cmdGrabar")));
    ASSERT_TRUE(
        WaitFor([&] { return !boxes.titles().empty() && !boxes.Open() && ServiceFile() != before; }, 20000));
    EXPECT_EQ(boxes.titles(), std::vector<std::string>{"Modificar Servicio"});
  }
  const std::string saved = ServiceFile();
  EXPECT_NE(saved.find("Patente=ZZ999\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Movil Asignado=Grua 01\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Tipo de Servicio Inicial=Traslado\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Tipo de Servicio=Remolque en Zona\r\n"), std::string::npos) << saved;

  // With the focus the list is the wheel's again.
  QComboBox* movil = Combo("Movil");
  ClickAt(CentreOf(modificar));
  ASSERT_TRUE(WaitFor([&] { return movil->isEnabled(); }));
  movil->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(WaitFor([&] { return movil->hasFocus(); }));
  ASSERT_TRUE(TurnWheelAt(testing_support::PointOver(movil), false, turns));
  EXPECT_TRUE(WaitFor([&] { return S(movil->currentText()) != "Grua 01"; }, 3000));
}

// The comment window opened by its button: the wheel over the kind list
// leaves "Texto", and what is typed next goes into the text box, which the
// comment then carries into the service file.
TEST_P(PellamarWheel, TheCommentWindowKeepsItsKindAndTheTextGoesWhereItShows) {
  Activate();
  bool done = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* w = qobject_cast<wnComentario*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible() || !w->isActiveWindow()) return;
    poll.stop();
    QPointer<wnComentario> alive(w);
    auto* kind = w->findChild<QComboBox*>("TipoNewComentario");
    auto* text = w->findChild<QLineEdit*>("NewComentario");
    [&] {
      ASSERT_TRUE(WaitFor([&] { return text->hasFocus(); })) << NameOf(QApplication::focusWidget());
      WheelTurns turns;
      for (bool up : {false, false, true}) {
        ASSERT_TRUE(TurnWheelAt(testing_support::PointOver(kind), up, turns));
        EXPECT_EQ(S(kind->currentText()), "Texto");
        EXPECT_TRUE(text->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), text) << NameOf(QApplication::focusWidget());
      }
      ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "40", "rueda quieta"}), 0);
      ASSERT_TRUE(WaitFor([&] { return S(text->text()) == "rueda quieta"; })) << S(text->text());
      ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
      ASSERT_TRUE(WaitFor([&] { return text->text().isEmpty(); }));
    }();
    if (alive) alive->reject();
    done = true;
  });
  poll.start(20);
  ClickAt(CentreOf(Button("cmdCambia")));
  ASSERT_TRUE(WaitFor([&] { return done; }, 30000));
  EXPECT_NE(ServiceFile().find("> rueda quieta."), std::string::npos) << ServiceFile();
}

// Every window of the program, and the main window in both of its modes:
// no box changes under the wheel without the focus, and the lists of
// services and of notes scroll under it.
TEST_P(PellamarWheel, NoBoxOfAnyWindowChangesUnderTheWheelWithoutTheFocus) {
  std::string changed;
  testing_support::SweepCount count;
  auto sweep = [&](QWidget* w) { changed += testing_support::SweepShown(w, Managed(), count); };
  sweep(main_);
  EXPECT_GE(count.boxes, 4);  // the search row's dates and lists
  Button("cmdModificarServicio")->click();
  ASSERT_TRUE(Button("cmdGrabar")->isVisible());
  const int viewing = count.boxes;
  sweep(main_);
  EXPECT_GE(count.boxes - viewing, 8);  // and the service's four lists
  Button("cmdModificarServicio")->click();

  {
    wnComentario comment(main_);
    auto* kind = comment.findChild<QComboBox*>("TipoNewComentario");
    for (const char* k : {"Texto", "Gasto"}) {
      kind->setCurrentIndex(kind->findText(k));
      sweep(&comment);
      EXPECT_EQ(S(kind->currentText()), k);
    }
  }
  Button("cmdBuscarDentro")->click();
  if (auto* search = main_->findChild<wnSearchReportes*>()) {
    sweep(search);
    search->hide();
  } else {
    ADD_FAILURE() << "no word search window";
  }
  {
    std::filesystem::create_directories(Path("Cias"));
    for (const char* program : {"Mirlento.exe", "ToCalvaro.exe"})
      std::ofstream(Path(std::string("Cias/") + program));
    wnDisketteCia company(main_, main_->TmpFileUnique);
    ASSERT_TRUE(company.Load());
    sweep(&company);
  }
  {
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(Path("OstrevoUsuarios.db")), userdb::Result::Ok);
    ASSERT_EQ(db.AddUser("jefe", "Ana Jefa", "clave", {"admin"}), userdb::Result::Ok);
    ASSERT_EQ(db.AddUser("oper", "Juan Paz", "clave", {"operador"}), userdb::Result::Ok);
    LoginDialog login(main_, "Pellamar", "Usuario:", "jefe");
    sweep(&login);
    login.hide();
    UserAdminDialog admin(main_, db, "jefe");
    sweep(&admin);
    admin.hide();
    UserFormDialog form(main_, "Usuario", nullptr);
    sweep(&form);
  }
  EXPECT_EQ(changed, "");
  // The services' list, and the notes of the main window and of the
  // comment window.
  EXPECT_GE(count.lists, 2);
  RecordProperty("boxes", count.boxes);
}

INSTANTIATE_TEST_SUITE_P(Desktop, PellamarWheel, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
