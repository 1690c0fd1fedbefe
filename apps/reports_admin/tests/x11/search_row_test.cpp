// Pellamar's search row driven as an operator drives it, with real clicks
// and keys sent through the X server (xdotool), on a screen of 1366x768,
// without a window manager and under openbox: the drop-down lists of
// "Empresa:" and "Móvil/Chofer:" open by a click on their arrow and by the
// keyboard, close again, and never leave the window deaf; the Enter chain
// from "A:" to the search takes what the user highlighted or typed, and
// nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/win1252.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/pump_input.h"
#include "test_support/gui/wait.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/x11/x11_windows.h"
#include "x_input.h"

namespace {

using namespace x_input;
using testing_support::WaitFor;

// The list the toolkit holds open, if any, and whether the X server shows it.
QWidget* OpenList() { return QApplication::activePopupWidget(); }
bool Shown(QWidget* popup) {
  return popup && popup->isVisible() && x11::Viewable(static_cast<x11::Window>(popup->winId()));
}

// The list of `c` is open and on the screen.
bool ListShown(QComboBox* c) { return OpenList() == c->view()->window() && Shown(OpenList()); }

// No list is held open without being shown: the state that leaves every
// click and key of the window to a list nobody sees.
bool NoneHeldUnshown() { return !OpenList() || Shown(OpenList()); }

// The highlighted item of the open list of `c` ("" when none).
std::string Highlighted(QComboBox* c) {
  const QModelIndex i = c->view()->currentIndex();
  if (!i.isValid()) return "";
  return (c->view()->selectionModel()->isSelected(i) ? "" : "(current only) ") + ui::S(c->itemText(i.row()));
}

std::string FocusName() {
  QWidget* f = QApplication::focusWidget();
  return f ? ui::S(f->objectName()) : "(none)";
}

class SearchRowTest : public MainWindowOnX {
 protected:
  void WriteSuite() override {
    WriteNames("Empresas.dbs", {"Calvaro Asistencia", "Dunesca Seguros", "Torvesa"});
    std::ofstream(Path("Moviles.ini"), std::ios::binary)
        << "[Movil 1]\r\nNombre=Grua 01\r\n[Movil 2]\r\nNombre=Grua 02\r\n";
    // Three services of one day: Torvesa with Grua 01, the other two with
    // Grua 02.
    const std::string day = Path("Eventos/Historico/2024-01/31/");
    std::filesystem::create_directories(day);
    const struct {
      const char *file, *company, *mobile;
    } services[] = {{"A.tti", "Torvesa", "Grua 01"},
                    {"B.tti", "Calvaro Asistencia", "Grua 02"},
                    {"C.tti", "Dunesca Seguros", "Grua 02"}};
    for (const auto& s : services)
      std::ofstream(day + s.file, std::ios::binary)
          << "[Cliente]\r\nNombre=" << s.company << "\r\n[Vehiculo]\r\nPatente=XYZ987\r\n[Servicio]\r\n"
          << "Numero=20240131002\r\n[Evento]\r\nMovil Asignado=" << s.mobile << "\r\n[Finalizado]\r\n";
  }
  void SetUp() override {
    MainWindowOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    empresa_ = window_->findChild<QComboBox*>("SeekEmpresa");
    movil_ = window_->findChild<QComboBox*>("SeekMovil");
    patente_ = window_->findChild<QLineEdit*>("SeekPatente");
    ASSERT_EQ(movil_->count(), 2);
    QObject::connect(window_.get(), &wnPrincipalList::searchStarted, [this] { ++searches_; });
  }

  // The window takes keys: a click into "Patente/Código:" and two letters
  // typed land there.
  void ExpectTheWindowHearsInput(const std::string& when) {
    ASSERT_TRUE(WaitFor(NoneHeldUnshown)) << when << ": a list is held open unshown";
    patente_->clear();
    ClickAt(CentreOf(patente_));
    ASSERT_TRUE(WaitFor([&] { return patente_->hasFocus(); }, 5000)) << when << ": focus on " << FocusName();
    Send({Input::Text, "zq"});
    EXPECT_TRUE(WaitFor([&] { return patente_->text() == "zq"; }, 5000))
        << when << ": typed \"" << patente_->text().toStdString() << "\"";
  }

  QComboBox* empresa_ = nullptr;
  QComboBox* movil_ = nullptr;
  QLineEdit* patente_ = nullptr;
  int searches_ = 0;
};

// The first click after start on the arrow of either box opens its list on
// the screen; a second click on the arrow closes it; the window then takes
// clicks and keys as before.
TEST_P(SearchRowTest, AClickOnAnArrowOpensTheListAndASecondOneClosesIt) {
  for (const char* name : {"SeekEmpresa", "SeekMovil"}) {
    SCOPED_TRACE(name);
    auto* c = window_->findChild<QComboBox*>(name);
    ClickAt(ArrowOf(c));
    ASSERT_TRUE(WaitFor([&] { return ListShown(c); }, 5000)) << "open: " << (OpenList() != nullptr);
    EXPECT_TRUE(WaitFor([&] { return Highlighted(c).empty(); }, 2000)) << Highlighted(c);
    ClickAt(ArrowOf(c));
    ASSERT_TRUE(WaitFor([&] { return !OpenList(); }, 5000)) << "still open, shown " << Shown(OpenList());
    EXPECT_EQ(ui::S(c->currentText()), "");
    ExpectTheWindowHearsInput(std::string("after the arrow of ") + name);
  }
}

// An open list closes when the operator clicks elsewhere in the window.
TEST_P(SearchRowTest, AClickElsewhereClosesTheOpenList) {
  ClickAt(ArrowOf(empresa_));
  ASSERT_TRUE(WaitFor([&] { return ListShown(empresa_); }, 5000));
  ClickAt(CentreOf(patente_));
  ASSERT_TRUE(WaitFor([&] { return !OpenList(); }, 5000));
  EXPECT_EQ(ui::S(empresa_->currentText()), "");
  ExpectTheWindowHearsInput("after a click beside the open list");
}

// A click into the company box's text puts the cursor there, as in any
// box: no list opens, and what is typed goes into the box.
TEST_P(SearchRowTest, AClickIntoTheCompanyTextOpensNoListAndTakesTheTyping) {
  ClickAt(CentreOf(empresa_->lineEdit()));
  ASSERT_TRUE(WaitFor([&] { return empresa_->hasFocus(); }, 5000)) << FocusName();
  Serve(300);
  EXPECT_EQ(OpenList(), nullptr);
  Send({Input::Text, "Dun"});
  EXPECT_TRUE(WaitFor([&] { return empresa_->currentText().startsWith("Dun"); }, 5000))
      << empresa_->currentText().toStdString();
  EXPECT_EQ(OpenList(), nullptr);
  ExpectTheWindowHearsInput("after typing into the company box");
}

// Tab into either box opens its list; Tab and Shift+Tab in the open list
// close it and go on along the Tab chain.
TEST_P(SearchRowTest, TabIntoABoxOpensItsListAndTabGoesOnFromIt) {
  Activate();
  window_->findChild<QDateEdit*>("SeekFechaFin")->setFocus();
  const struct {
    const char* key;
    const char* focus;
    QComboBox* shown;
  } steps[] = {
      {"Tab", "SeekEmpresa", empresa_},       {"Tab", "SeekPatente", nullptr},
      {"Tab", "SeekMovil", movil_},           {"shift+Tab", "SeekPatente", nullptr},
      {"shift+Tab", "SeekEmpresa", empresa_}, {"Escape", "SeekEmpresa", nullptr},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.key) + " to " + s.focus);
    Key(s.key);
    ASSERT_TRUE(WaitFor([&] { return FocusName() == s.focus || (s.shown && ListShown(s.shown)); }, 5000))
        << FocusName();
    if (s.shown) {
      ASSERT_TRUE(WaitFor([&] { return ListShown(s.shown); }, 5000));
      EXPECT_TRUE(WaitFor([&] { return Highlighted(s.shown).empty(); }, 2000)) << Highlighted(s.shown);
    } else {
      ASSERT_TRUE(WaitFor([&] { return !OpenList() && FocusName() == s.focus; }, 5000)) << FocusName();
    }
  }
  EXPECT_EQ(ui::S(empresa_->currentText()), "");
  EXPECT_EQ(ui::S(movil_->currentText()), "");
  EXPECT_EQ(searches_, 0);
  ExpectTheWindowHearsInput("after the Tab chain");
}

// F4, Alt+Down and a click on the arrow open a list as the keyboard's way
// into the box does: only the item that the box shows is highlighted (none
// for a box the user emptied or for a text that is no item, whatever was
// chosen before), and Enter leaves the box as it was.
TEST_P(SearchRowTest, EveryWayOfOpeningAListHighlightsOnlyWhatTheBoxShows) {
  Activate();
  const struct {
    const char* name;
    std::function<void(QComboBox*)> open;
  } ways[] = {
      {"F4", [](QComboBox*) { Key("F4"); }},
      {"alt+Down", [](QComboBox*) { Key("alt+Down"); }},
      {"arrow", [](QComboBox* c) { ClickAt(ArrowOf(c)); }},
  };
  const struct {
    QComboBox* box;
    const char* chosen;  // the item chosen before
    Input typed;         // over the whole text of the box
    const char* shows;   // what the box then shows, highlighted when an item
    bool item;
  } boxes[] = {
      {empresa_, "Torvesa", {Input::Key, "BackSpace"}, "", false},
      {empresa_, "Torvesa", {Input::Text, "Dunesca Seguros"}, "Dunesca Seguros", true},
      {empresa_, "Torvesa", {Input::Text, "Zeta"}, "Zeta", false},
      {movil_, "Grua 02", {Input::Key, "BackSpace"}, "", false},
      {movil_, "Grua 02", {Input::Text, "Grua 01"}, "Grua 01", true},
  };
  for (const auto& way : ways) {
    for (const auto& b : boxes) {
      SCOPED_TRACE(std::string(way.name) + ", " + b.chosen + " then \"" + b.shows + "\"");
      b.box->setCurrentIndex(b.box->findText(b.chosen));
      ASSERT_EQ(ui::S(b.box->currentText()), b.chosen);
      ClickAt(CentreOf(b.box->lineEdit()));
      ASSERT_TRUE(WaitFor([&] { return b.box->hasFocus() && !OpenList(); }, 5000)) << FocusName();
      Key("ctrl+a");
      Send(b.typed);
      ASSERT_TRUE(WaitFor([&] { return ui::S(b.box->currentText()) == b.shows; }, 5000))
          << ui::S(b.box->currentText());

      way.open(b.box);
      ASSERT_TRUE(WaitFor([&] { return ListShown(b.box); }, 5000)) << "list not shown";
      const std::string highlighted = b.item ? b.shows : "";
      EXPECT_TRUE(WaitFor([&] { return Highlighted(b.box) == highlighted; }, 2000)) << Highlighted(b.box);
      Key("Return");
      ASSERT_TRUE(WaitFor([&] { return !OpenList() && !QApplication::overrideCursor(); }, 5000));
      EXPECT_EQ(ui::S(b.box->currentText()), b.shows);
    }
  }
  ExpectTheWindowHearsInput("after the lists opened by F4, Alt+Down and the arrow");
}

// A turn of the wheel over a box of the search row while the focus is
// elsewhere changes neither the box nor the focus; once the box has the
// focus, the wheel goes through its items or days.
TEST_P(SearchRowTest, TheWheelChangesASearchBoxOnlyWhileItHasTheFocus) {
  Activate();
  auto* from = window_->findChild<QDateEdit*>("SeekFechaIni");
  auto* to = window_->findChild<QDateEdit*>("SeekFechaFin");
  const struct {
    QWidget* box;
    QWidget* text;  // where the pointer turns the wheel and clicks
    std::function<std::string()> shows;
  } boxes[] = {
      {empresa_, empresa_->lineEdit(), [&] { return ui::S(empresa_->currentText()); }},
      {movil_, movil_->lineEdit(), [&] { return ui::S(movil_->currentText()); }},
      {from, from, [&] { return ui::S(from->text()); }},
      {to, to, [&] { return ui::S(to->text()); }},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(ui::S(b.box->objectName()));
    ClickAt(CentreOf(patente_));
    ASSERT_TRUE(WaitFor([&] { return patente_->hasFocus(); }, 5000)) << FocusName();
    const std::string before = b.shows();
    const QPoint at = CentreOf(b.text);
    for (const char* button : {"5", "5", "4"})
      ASSERT_EQ(
          RunTool({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", button}),
          0);
    Serve(300);
    EXPECT_EQ(b.shows(), before);
    EXPECT_EQ(FocusName(), "SeekPatente");
    EXPECT_EQ(OpenList(), nullptr);

    // With the focus, the same turn of the wheel changes the box.
    ClickAt(at);
    ASSERT_TRUE(WaitFor([&] { return b.box->hasFocus(); }, 5000)) << FocusName();
    ASSERT_EQ(RunTool({"xdotool", "click", "5"}), 0);
    EXPECT_TRUE(WaitFor([&] { return b.shows() != before; }, 5000)) << b.shows();
  }
  ExpectTheWindowHearsInput("after the wheel over the search row");
}

// Where the window is too short for its content, the wheel over a search
// box without the focus scrolls the window.
TEST_P(SearchRowTest, TheWheelOverASearchBoxWithoutTheFocusScrollsTheWindow) {
  Activate();
  auto* scroll = window_->findChild<QScrollArea*>("Contenido");
  window_->resize(window_->width(), 300);
  ASSERT_TRUE(WaitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }, 5000));
  for (QComboBox* c : {empresa_, movil_}) {
    SCOPED_TRACE(ui::S(c->objectName()));
    scroll->verticalScrollBar()->setValue(0);
    ClickAt(CentreOf(patente_));
    ASSERT_TRUE(WaitFor([&] { return patente_->hasFocus(); }, 5000)) << FocusName();
    const QPoint at = CentreOf(c->lineEdit());
    ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "5"}),
              0);
    EXPECT_TRUE(WaitFor([&] { return scroll->verticalScrollBar()->value() > 0; }, 5000));
    EXPECT_EQ(ui::S(c->currentText()), "");
    EXPECT_EQ(FocusName(), "SeekPatente");
  }
}

// While a search reads the history, the list's room and "B&uscar" stay
// where they are, on the screen too, and the list's caption says that the
// window is searching instead of the last search's count.
TEST_P(SearchRowTest, DuringASearchTheLayoutStaysAndTheWindowSaysItSearches) {
  auto* buscar = window_->findChild<QPushButton*>("cmdBuscar");
  auto* dentro = window_->findChild<QPushButton*>("cmdBuscarDentro");
  auto* frame = window_->findChild<QGroupBox*>("FrameListado");
  auto* list = window_->findChild<QListWidget*>("ListPreServicio");
  ClickAt(CentreOf(buscar));
  ASSERT_TRUE(WaitFor([&] { return searches_ == 1 && !QApplication::overrideCursor(); }));
  ASSERT_EQ(ui::S(frame->title()), "Listado: 3 servicios.");
  Serve(300);
  const std::string dentroAt = GlobalRect(dentro), listAt = GlobalRect(list);
  const QRect dentroRect = ScreenRect(dentro);
  const QImage dentroSeen = OnScreen(dentroRect);

  struct During {
    std::string dentro, list, caption;
    bool dentroShownAsBefore;
  };
  std::optional<During> during;
  {
    testing_support::InputDuringPump look(
        [&] {
          // Time for the window to lay itself out and paint.
          for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ::usleep(20000);
          }
          during = During{GlobalRect(dentro), GlobalRect(list), ui::S(frame->title()),
                          OnScreen(dentroRect) == dentroSeen};
        },
        [&] { return searches_ == 2; });
    ClickAt(CentreOf(buscar));
    ASSERT_TRUE(WaitFor([&] { return searches_ == 2 && !QApplication::overrideCursor(); }));
    ASSERT_TRUE(look.ran());
  }
  ASSERT_TRUE(during.has_value());
  EXPECT_EQ(during->dentro, dentroAt);
  EXPECT_EQ(during->list, listAt);
  EXPECT_TRUE(during->dentroShownAsBefore);
  EXPECT_EQ(during->caption, "Listado: buscando servicios...");
  EXPECT_EQ(ui::S(frame->title()), "Listado: 3 servicios.");
  EXPECT_EQ(GlobalRect(dentro), dentroAt);
  EXPECT_EQ(list->count(), 3);
}

// The Enter chain De -> A -> Empresa -> Patente -> Móvil/Chofer -> search,
// with the lists opened on the way: Enter in an open list takes what is
// highlighted, else what is typed, else nothing, and goes on.
struct ChainCase {
  const char* name;
  std::vector<Input> inCompany, inMobile;
  std::string company, mobile;
  size_t found;
};

class EnterChainTest : public SearchRowTest {};

TEST_P(EnterChainTest, EnterTakesWhatTheUserChoseAndGoesOnToTheSearch) {
  const ChainCase cases[] = {
      {"nada escrito", {}, {}, "", "", 3},
      {"prefijos", {{Input::Text, "Tor"}}, {{Input::Text, "Grua 0"}}, "Torvesa", "Grua 01", 1},
      {"flechas",
       {{Input::Key, "Down"}},
       {{Input::Key, "Down"}, {Input::Key, "Down"}},
       "Calvaro Asistencia",
       "Grua 02",
       1},
      {"texto sin item", {}, {{Input::Text, "02"}}, "", "02", 2},
      {"corregido", {{Input::Text, "Dx"}, {Input::Key, "BackSpace"}}, {}, "Dunesca Seguros", "", 1},
      {"nada coincide", {{Input::Text, "Zeta"}}, {}, "Zeta", "", 0},
  };
  Activate();
  auto* fin = window_->findChild<QDateEdit*>("SeekFechaFin");
  for (const ChainCase& k : cases) {
    SCOPED_TRACE(k.name);
    empresa_->setCurrentIndex(-1);
    empresa_->clearEditText();
    movil_->setCurrentIndex(-1);
    movil_->clearEditText();
    const int searchesBefore = searches_;
    fin->setFocus();
    ASSERT_TRUE(WaitFor([&] { return fin->hasFocus(); }));

    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return empresa_->hasFocus() || ListShown(empresa_); }, 5000)) << FocusName();
    ASSERT_TRUE(WaitFor([&] { return ListShown(empresa_); }, 5000)) << "company list not shown";
    EXPECT_TRUE(WaitFor([&] { return Highlighted(empresa_).empty(); }, 2000)) << Highlighted(empresa_);
    for (const Input& in : k.inCompany) Send(in);
    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return patente_->hasFocus() && !OpenList(); }, 5000))
        << FocusName() << ", list open " << (OpenList() != nullptr);
    EXPECT_EQ(ui::S(empresa_->currentText()), k.company);

    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return ListShown(movil_); }, 5000)) << FocusName();
    EXPECT_TRUE(WaitFor([&] { return Highlighted(movil_).empty(); }, 2000)) << Highlighted(movil_);
    for (const Input& in : k.inMobile) Send(in);
    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return searches_ > searchesBefore && !OpenList(); }, 5000))
        << "searches " << searches_ - searchesBefore << ", list open " << (OpenList() != nullptr);
    ASSERT_TRUE(WaitFor([&] { return !QApplication::overrideCursor(); }));
    EXPECT_EQ(searches_, searchesBefore + 1);
    EXPECT_EQ(ui::S(movil_->currentText()), k.mobile);
    EXPECT_EQ(window_->ListServicio.size(), k.found);
    ASSERT_TRUE(window_->LastSearch().has_value());
    EXPECT_EQ(window_->LastSearch()->company, k.company);
    EXPECT_EQ(window_->LastSearch()->mobile, k.mobile);
    ASSERT_TRUE(WaitFor(NoneHeldUnshown)) << "a list is held open unshown";
  }
  ExpectTheWindowHearsInput("after the Enter chain");
}

// A box that the Enter chain reaches has its text selected, as Tab leaves
// it: a prefix typed then replaces what the box held, highlights the item
// it begins, and the search runs on that.
TEST_P(EnterChainTest, WhatIsTypedAfterEnterReplacesWhatTheBoxHeld) {
  Activate();
  auto* fin = window_->findChild<QDateEdit*>("SeekFechaFin");
  empresa_->setCurrentIndex(empresa_->findText("Torvesa"));
  movil_->setCurrentIndex(movil_->findText("Grua 01"));
  patente_->setText("ABC");
  fin->setFocus();
  ASSERT_TRUE(WaitFor([&] { return fin->hasFocus(); }));

  Key("Return");
  ASSERT_TRUE(WaitFor([&] { return ListShown(empresa_); }, 5000)) << FocusName();
  EXPECT_TRUE(WaitFor([&] { return Highlighted(empresa_) == "Torvesa"; }, 2000)) << Highlighted(empresa_);
  EXPECT_EQ(ui::S(empresa_->lineEdit()->selectedText()), "Torvesa");
  Send({Input::Text, "Dun"});
  EXPECT_TRUE(WaitFor([&] { return Highlighted(empresa_) == "Dunesca Seguros"; }, 5000))
      << Highlighted(empresa_);
  Key("Return");
  ASSERT_TRUE(WaitFor([&] { return patente_->hasFocus() && !OpenList(); }, 5000)) << FocusName();
  EXPECT_EQ(ui::S(empresa_->currentText()), "Dunesca Seguros");

  EXPECT_EQ(ui::S(patente_->selectedText()), "ABC");
  Send({Input::Text, "XYZ"});
  EXPECT_TRUE(WaitFor([&] { return ui::S(patente_->text()) == "XYZ"; }, 5000)) << ui::S(patente_->text());

  Key("Return");
  ASSERT_TRUE(WaitFor([&] { return ListShown(movil_); }, 5000)) << FocusName();
  EXPECT_TRUE(WaitFor([&] { return Highlighted(movil_) == "Grua 01"; }, 2000)) << Highlighted(movil_);
  EXPECT_EQ(ui::S(movil_->lineEdit()->selectedText()), "Grua 01");
  Send({Input::Text, "Grua 02"});
  EXPECT_TRUE(WaitFor([&] { return Highlighted(movil_) == "Grua 02"; }, 5000)) << Highlighted(movil_);
  Key("Return");
  ASSERT_TRUE(WaitFor([&] { return searches_ == 1 && !OpenList() && !QApplication::overrideCursor(); }, 5000))
      << "searches " << searches_;
  EXPECT_EQ(ui::S(movil_->currentText()), "Grua 02");
  ASSERT_TRUE(window_->LastSearch().has_value());
  EXPECT_EQ(window_->LastSearch()->company, "Dunesca Seguros");
  EXPECT_EQ(window_->LastSearch()->plate, "XYZ");
  EXPECT_EQ(window_->LastSearch()->mobile, "Grua 02");
  EXPECT_EQ(window_->ListServicio.size(), 1u);
  ExpectTheWindowHearsInput("after the Enter chain over held texts");
}

INSTANTIATE_TEST_SUITE_P(Desktop, SearchRowTest, ::testing::Values(false, true),
                         testing_support::DesktopName);
INSTANTIATE_TEST_SUITE_P(Desktop, EnterChainTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
