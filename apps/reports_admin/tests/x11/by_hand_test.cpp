// Pellamar driven as its users drive it, with the pointer and the keyboard
// through the X server (xdotool), on a 1366x768 screen without a window
// manager and under openbox: a price box that holds no amount, a service
// found only in a day file, and the Enter key in the comment window's kind
// list.  Every message box is answered with a real Enter.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/reports_admin/logic/display_line.h"
#include "apps/reports_admin/wn_comentario.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_file.h"
#include "suite_data/service_line.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/xvfb_server.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/ui_text.h"
#include "x_input.h"

namespace {

using testing_support::OuterRect;
using testing_support::RunTool;
using testing_support::Settled;
using testing_support::ShowSettled;
using testing_support::WaitFor;
using ui::S;

// One click of the pointer's first button in the middle of a control.
void Click(const QWidget* w) {
  const QPoint p = w->mapToGlobal(w->rect().center());
  ASSERT_EQ(
      RunTool({"xdotool", "mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y()), "click", "1"}),
      0);
}

// Keys pressed one after the other ("Return", "shift+Tab").
void Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"xdotool", "key", "--delay", "60"};
  args.insert(args.end(), keys.begin(), keys.end());
  ASSERT_EQ(RunTool(args), 0);
}

void Type(const std::string& text) { ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "40", text}), 0); }

// The keyboard back in `w` once a box over it has closed.  A window manager
// gives it back; without one the test hands the X focus to the window, as
// the click of a user would.
void KeyboardBackIn(QWidget* w, bool managed) {
  if (WaitFor([&] { return w->isActiveWindow(); }, managed ? 10000 : 1000)) return;
  if (!managed) RunTool({"xdotool", "windowfocus", "--sync", std::to_string(w->winId())});
  ASSERT_TRUE(WaitFor([&] { return w->isActiveWindow(); }));
}

// While alive, every message box that opens is kept and, once it holds the
// keyboard, answered with Enter pressed on the keyboard.
class BoxesAnsweredByEnter {
 public:
  struct Box {
    std::string text, title;
  };
  BoxesAnsweredByEnter() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(20);
  }
  const std::vector<Box>& boxes() const { return boxes_; }
  // `n` boxes came and went.
  bool Answered(size_t n) const {
    return boxes_.size() >= n && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  }

 private:
  void Tick() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (box != current_) {
      current_ = box;
      pressed_ = false;
      waited_ = 0;
      boxes_.push_back({S(box->text()), S(box->windowTitle())});
    }
    if (!pressed_ && box->isActiveWindow()) {
      pressed_ = true;
      RunTool({"xdotool", "key", "Return"});
    }
    // A box that never takes the keyboard, or that the key does not close,
    // is closed after a while, so that the test fails instead of hanging.
    if (++waited_ > 750) box->done(-1);
  }
  QTimer timer_;
  QPointer<QMessageBox> current_;
  bool pressed_ = false;
  int waited_ = 0;
  std::vector<Box> boxes_;
};

// Runs `act` once on the comment window when it is up (it is modal: the
// click that opens it returns only once it has closed).
class OnCommentWindow {
 public:
  explicit OnCommentWindow(std::function<void(wnComentario*)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* w = qobject_cast<wnComentario*>(QApplication::activeModalWidget());
      if (!w || !w->isVisible()) return;
      timer_.stop();
      QPointer<wnComentario> alive(w);
      act_(w);
      // A step that failed leaves it open: closed, so that the test ends.
      if (alive && alive->isVisible()) alive->reject();
      done_ = true;
    });
    timer_.start(20);
  }
  bool done() const { return done_; }

 private:
  std::function<void(wnComentario*)> act_;
  QTimer timer_;
  bool done_ = false;
};

class ByHandTest : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  ConfigSnapshot config_;

  void SetUp() override {
    TempDirTest::SetUp();
    START_DESKTOP(desktop_);
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    std::ofstream(Path("Travesol.ini"), std::ios::binary)
        << "[General]\r\nAcceso por usuarios=NO\r\nConceptos Gasto 1=Combustible\r\nConceptos Gasto "
           "2=Peaje\r\n"
           "Conceptos Cobro 1=Peaje\r\nConceptos Cobro 2=Espera\r\n";
    // Every conceptBox priced: the panel shows all its boxes.
    std::ofstream(Path("GenPrecios.def"), std::ios::binary)
        << "[Valido]\r\nMovida Urbana=1\r\nKms. Adicionales=1\r\nKms. Adicionales Camino=1\r\nPeajes=1\r\n"
           "Adicional Demora=1\r\nHoras Rescate=1\r\n[Dentro Radio Movida Urbana]\r\nPrecio Movida "
           "Urbana=10\r\n"
           "Precio Km. Adicional=2\r\nPrecio Km. Adicional Camino=3\r\nPrecio Hora Adicional Demora=4\r\n"
           "Precio Hora Adicional Rescate=5\r\n";
    const std::string month = Path("Eventos/Historico/2024-01");
    std::filesystem::create_directories(month + "/31");
    std::ofstream(month + "/31/A.tti", std::ios::binary)
        << "[Cliente]\r\nNombre=Calvaro Asistencia\r\n[Vehiculo]\r\nPatente=XYZ987\r\n[Servicio]\r\n"
           "Numero=20240131002\r\n[Evento]\r\nMovil Asignado=Movil 1\r\n[Finalizado]\r\n"
           "Comentario=Demora: 0/&&/\r\n";
    ServiceRecord day;
    day.Numero = "20240131001";
    day.Empresa = "Dunesca Seguros";
    day.Patente = "D1";
    FileDBTable records;
    records.Set(0, 0, "0");
    records.Set(0, 1, ModOstrevo::ServiceToLine(day));
    ASSERT_TRUE(AddsFileDB::FileDB_Grabar(month + "/31.dbs", records));

    main_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(main_->Start());
    ASSERT_TRUE(ShowSettled(main_.get(), GetParam()));
    main_->findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 31));
    main_->findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 1, 31));
    main_->cmdBuscar_Click();
    list_ = main_->findChild<QListWidget*>("ListPreServicio");
    ASSERT_EQ(list_->count(), 2);
  }
  void TearDown() override {
    main_.reset();
    desktop_.reset();
    TempDirTest::TearDown();
  }

  // Shows the service of the service file "A.tti" (file true) or the one
  // found only in the day file.
  void Select(bool file) {
    for (int i = 0; i < list_->count(); ++i)
      if (pellamar::DisplayLineFile(S(list_->item(i)->text())).file.empty() != file) list_->setCurrentRow(i);
    ASSERT_GE(list_->currentRow(), 0);
  }
  // A click on "&Asignar", every box it brings answered with Enter: those
  // boxes.
  std::vector<BoxesAnsweredByEnter::Box> AssignAnsweredByEnter() {
    BoxesAnsweredByEnter boxes;
    Click(Button("cmdAsignar"));
    EXPECT_TRUE(WaitFor([&] { return boxes.Answered(1); }, 20000));
    return boxes.boxes();
  }
  QLineEdit* Box(const char* name) { return main_->findChild<QLineEdit*>(name); }
  QPushButton* Button(const char* name) { return main_->findChild<QPushButton*>(name); }
  std::string Bytes(const std::string& rel) {
    std::string s;
    osfile::ReadAll(Path(rel), s);
    return s;
  }

  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<wnPrincipalList> main_;
  QListWidget* list_ = nullptr;
};

TEST_P(ByHandTest, APriceBoxThatHoldsNoAmountIsNamedBeforeTheQuestionAndTakesTheFocus) {
  Select(true);
  const std::string service = "Eventos/Historico/2024-01/31/A.tti";
  const std::string before = Bytes(service);
  const std::string d = AddsCore::Win_LocaleDecimalSeparator();
  const std::string how = W(" Escriba un número, como 12") + d + W("5; no se asignó ningún precio.");
  struct Case {
    const char* box;
    const char* typed;
    std::string named;  // as the window names the box
  } cases[] = {
      {"PrecioPeajes", "1o5", "\"Adicional Peajes\""},
      {"KmsAdicionales", "tres", "\"Kms. Adicionales\""},
      {"PrecioKmAdicionalCamino", "1e30", "\"$ x Km\" (Adic.Camino(Kms))"},
      {"PrecioMovidaUrbana", "12345678901234567890", "\"Precio Movida Urbana\""},
      {"PrecioTotal", "1.234,50", "\"Precio Total\""},
  };
  QRadioButton* inside = main_->findChildren<QRadioButton*>("OpcionMovidaUrbana")[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Click(inside);  // every box holds an amount again
    ASSERT_TRUE(WaitFor([&] { return inside->isChecked() && main_->isActiveWindow(); }));
    QLineEdit* box = Box(c.box);
    Click(box);
    Type(c.typed);
    ASSERT_TRUE(WaitFor([&] { return S(box->text()) == c.typed; })) << S(box->text());
    BoxesAnsweredByEnter boxes;
    Click(Button("cmdAsignar"));
    ASSERT_TRUE(WaitFor([&] { return boxes.Answered(1); }, 20000));
    // One box, the refusal: no question came before it.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              W("El valor de ") + c.named + W(" no es un número: \"") + c.typed + "\"." + how);
    EXPECT_EQ(boxes.boxes()[0].title, "Asignar Precios");
    EXPECT_EQ(Bytes(service), before);
    EXPECT_EQ(list_->count(), 2);
    // The box has the focus with its text chosen: what is typed next
    // replaces it.
    EXPECT_EQ(main_->focusWidget(), box);
    KeyboardBackIn(main_.get(), GetParam());
    Type("7");
    EXPECT_TRUE(WaitFor([&] { return S(box->text()) == "7"; }, 5000)) << S(box->text());
  }

  // Amounts in every box: the question comes, and Enter (its default, No)
  // writes nothing.
  Click(inside);
  Click(Box("PrecioPeajes"));
  Type(" 1,5 ");
  const auto boxes = AssignAnsweredByEnter();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, W("¿Desea asignar la presente información al Servicio seleccionado?"));
  EXPECT_EQ(Bytes(service), before);
}

// A service with neither "En Area" nor "Fuera de Area" chosen: "&Asignar"
// says so before any question, and the options take the focus, shown on
// the screen, so that the keyboard chooses one there; the question comes
// only then.
TEST_P(ByHandTest, AMissingRadiusChoiceIsNamedBeforeTheQuestionAndTakesTheFocus) {
  Select(true);
  const std::string service = "Eventos/Historico/2024-01/31/A.tti";
  const std::string before = Bytes(service);
  const QList<QRadioButton*> options = main_->findChildren<QRadioButton*>("OpcionMovidaUrbana");
  ASSERT_EQ(options.size(), 2);
  QRadioButton* inside = options[0];
  for (QRadioButton* o : options) ASSERT_FALSE(o->isChecked());
  Click(Box("PrecioPeajes"));
  ASSERT_TRUE(WaitFor([&] { return main_->isActiveWindow() && Box("PrecioPeajes")->hasFocus(); }));
  const QRect optionAt(inside->mapToGlobal(QPoint(0, 0)), inside->size());
  const QImage unfocused = x_input::OnScreen(optionAt);
  const auto refusal = AssignAnsweredByEnter();
  ASSERT_EQ(refusal.size(), 1u);
  EXPECT_EQ(refusal[0].text, W("Indique si la movida fue En Area o Fuera de Area."));
  EXPECT_EQ(refusal[0].title, "Asignar Precios");
  EXPECT_EQ(Bytes(service), before);
  EXPECT_EQ(list_->count(), 2);
  EXPECT_EQ(main_->focusWidget(), inside);
  KeyboardBackIn(main_.get(), GetParam());
  EXPECT_TRUE(WaitFor([&] { return x_input::OnScreen(optionAt) != unfocused; }, 5000))
      << "the option shows no focus";

  // Space chooses the focused option, with its prices; now the question
  // comes, and Enter (its default, No) writes nothing.
  {
    BoxesAnsweredByEnter none;  // a box that comes instead is answered and told
    Keys({"space"});
    ASSERT_TRUE(WaitFor([&] { return inside->isChecked(); }, 5000));
    EXPECT_EQ(none.boxes().size(), 0u);
  }
  EXPECT_EQ(S(Box("PrecioMovidaUrbana")->text()), "10" + AddsCore::Win_LocaleDecimalSeparator() + "00");
  const auto question = AssignAnsweredByEnter();
  ASSERT_EQ(question.size(), 1u);
  EXPECT_EQ(question[0].text, W("¿Desea asignar la presente información al Servicio seleccionado?"));
  EXPECT_EQ(Bytes(service), before);
  EXPECT_EQ(list_->count(), 2);
}

TEST_P(ByHandTest, ADayFileServiceSaysWhyItIsNotChangedAndKeepsWhatWasTyped) {
  Select(false);
  const std::string dayFile = "Eventos/Historico/2024-01/31.dbs";
  const std::string before = Bytes(dayFile);
  {
    BoxesAnsweredByEnter boxes;
    Click(Button("cmdModificarServicio"));
    ASSERT_TRUE(WaitFor([&] { return boxes.Answered(1); }, 20000));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              W("Este servicio está sólo en el archivo del día y no tiene archivo de servicio: no se puede "
                "modificar."));
    EXPECT_EQ(boxes.boxes()[0].title, "Modificar Servicio");
    EXPECT_EQ(S(Button("cmdModificarServicio")->text()), "&Modificar");
    EXPECT_FALSE(Button("cmdGrabar")->isVisible());
    EXPECT_TRUE(Box("Patente")->isReadOnly());
  }

  // A text comment and a typed entry, each ended with Enter.
  struct Case {
    int kind;
    const char* box;
    const char* typed;
  } cases[] = {{0, "NewComentario", "revisar"}, {1, "NewSubComentario", "7"}};
  OnCommentWindow comment([&](wnComentario* w) {
    ASSERT_TRUE(WaitFor([&] { return Settled(w, GetParam()) && w->isActiveWindow(); }));
    auto* lines = w->findChild<QListWidget*>("ListaComentarios");
    const int shown = lines->count();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      w->findChild<QComboBox*>("TipoNewComentario")->setCurrentIndex(c.kind);
      auto* box = w->findChild<QLineEdit*>(c.box);
      Click(box);
      Type(c.typed);
      ASSERT_TRUE(WaitFor([&] { return S(box->text()) == c.typed; })) << S(box->text());
      BoxesAnsweredByEnter boxes;
      Keys({"Return"});
      ASSERT_TRUE(WaitFor([&] { return boxes.Answered(1); }, 20000));
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(
          boxes.boxes()[0].text,
          W("Este servicio está sólo en el archivo del día y no tiene archivo de servicio: no se le puede "
            "agregar un comentario."));
      EXPECT_EQ(boxes.boxes()[0].title, "Comentario");
      EXPECT_EQ(S(box->text()), c.typed);
      EXPECT_EQ(lines->count(), shown);
      EXPECT_TRUE(w->isVisible());
    }
    // The user closes the window.
    KeyboardBackIn(w, GetParam());
    Keys({"Escape"});
    EXPECT_TRUE(WaitFor([&] { return !w->isVisible(); }));
  });
  Click(Button("cmdCambia"));
  ASSERT_TRUE(WaitFor([&] { return comment.done(); }, 120000));
  EXPECT_EQ(Bytes(dayFile), before);
}

TEST_P(ByHandTest, EnterInTheKindListMovesOnAndTheWindowKeepsItsSize) {
  Select(true);
  struct Case {
    const char* how;
    std::vector<std::string> keys;  // from "Texto", the list closed and holding the focus
    const char* kind;
    const char* focus;  // where Enter moved the focus
    const char* next;   // the conceptBox that a Down key chooses there ("" in the text box)
  } cases[] = {
      {"Texto", {"Return"}, "Texto", "NewComentario", ""},
      {"Cobro", {"Down", "Down", "Return"}, "Cobro", "TipoNewSubComentario", "Espera"},
      {"Gasto in the open list", {"alt+Down", "Down", "Return"}, "Gasto", "TipoNewSubComentario", "Peaje"},
  };
  OnCommentWindow comment([&](wnComentario* w) {
    ASSERT_TRUE(WaitFor([&] { return Settled(w, GetParam()) && w->isActiveWindow(); }));
    const QSize size = OuterRect(w).size();
    auto* kind = w->findChild<QComboBox*>("TipoNewComentario");
    auto* conceptBox = w->findChild<QComboBox*>("TipoNewSubComentario");
    auto* text = w->findChild<QLineEdit*>("NewComentario");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.how);
      kind->setCurrentIndex(0);
      text->clear();
      kind->setFocus();
      ASSERT_TRUE(WaitFor([&] { return kind->hasFocus(); }));
      for (const std::string& key : c.keys) {
        Keys({key});
        // The open list takes the keys once it is up.
        if (key == "alt+Down") {
          ASSERT_TRUE(WaitFor([&] { return kind->view()->isVisible(); }));
        }
      }
      EXPECT_TRUE(WaitFor([&] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == c.focus;
      })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
      EXPECT_EQ(S(kind->currentText()), c.kind);
      // The next key works where the focus went, not on the kind.
      if (*c.next) {
        Keys({"Down"});
        EXPECT_TRUE(WaitFor([&] { return S(conceptBox->currentText()) == c.next; }))
            << S(conceptBox->currentText());
      } else {
        Keys({"Down"});
        Type("x");
        EXPECT_TRUE(WaitFor([&] { return S(text->text()) == "x"; })) << S(text->text());
      }
      EXPECT_EQ(S(kind->currentText()), c.kind);
      ASSERT_TRUE(WaitFor([&] { return Settled(w, GetParam()); }));
      EXPECT_EQ(OuterRect(w).size(), size);
    }
    w->reject();
  });
  Click(Button("cmdCambia"));
  ASSERT_TRUE(WaitFor([&] { return comment.done(); }, 120000));
}

INSTANTIATE_TEST_SUITE_P(Desktop, ByHandTest, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
