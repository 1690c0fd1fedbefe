// Pellamar's message boxes opened by the operator's keys through the X
// server (xdotool), on screens of 1366x768 and 1024x768, without a window
// manager and under openbox, on the Spanish keyboard: the word search
// "Búsqueda" telling that no service holds the words, the main window's
// question before leaving, the comments window that cannot write its
// comment and the company window that cannot start a company's program.
// Each box is closed by Enter and by a click on its button; then the
// window it came from holds the keys again (never the main window in
// place of the search, which floats over it) with the focus where it was,
// and the next Alt key presses that window's own button: "&Buscar" of the
// search, never the main window's "&Buscar".
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/reports_admin/logic/user_database.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "pellamar_on_x.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/box_focus_sweep.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"

namespace {

using testing_support::BoxFromWindow;
using testing_support::HoldsTheKeyboard;
using testing_support::ShowSettled;
using testing_support::SweepBoxFocus;
using testing_support::WaitFor;

// The main window with the second service shown.
class PellamarBoxFocus : public x_input::PellamarOnX {
 protected:
  void SetUp() override {
    PellamarOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    list_->setCurrentRow(1);
  }
  // The word search opened, with words that no service holds.
  wnSearchReportes* OpenSearchOfNoWords() {
    wnSearchReportes* search = OpenSearch();
    if (search) search->findChild<QLineEdit*>("TextoABuscar")->setText("zzzz");
    return search;
  }
};

// The search's boxes: each of its three searches finds nothing.  Then
// "&Buscar" is the search's, and the main window's service stays shown.
TEST_P(PellamarBoxFocus, TheWordSearchsBoxGivesTheKeysBackToTheSearch) {
  int searches = 0;
  QObject::connect(window_.get(), &wnPrincipalList::searchStarted, [&] { ++searches; });
  wnSearchReportes* search = OpenSearchOfNoWords();
  ASSERT_NE(search, nullptr);
  ui::RealMessageBoxes real;
  // After "&Buscar" the focus is on "&Siguiente"; after the other two on
  // the words.
  const auto words = [search]() -> QWidget* { return search->findChild<QLineEdit*>("TextoABuscar"); };
  const auto next = [search]() -> QWidget* { return search->findChild<QWidget*>("cmdBuscarSiguiente"); };
  const auto inWords = [search, words] {
    words()->setFocus();
    return search;
  };
  const std::vector<BoxFromWindow> cases = {
      {"Búsqueda alt+b", [search] { return search; }, {"alt+b"}, "alt+b", next},
      {"Búsqueda alt+s", [search] { return search; }, {"alt+s"}, "alt+b", words},
      {"Búsqueda alt+a", [search] { return search; }, {"alt+a"}, "alt+s", words},
      {"Búsqueda Enter in the words", inWords, {"Return"}, "alt+b", next},
  };
  EXPECT_EQ(SweepBoxFocus(cases, GetParam()), "");
  x_input::Serve(300);
  EXPECT_EQ(searches, 0) << "the main window's search ran";
  EXPECT_EQ(list_->currentRow(), 1) << "the main window's service changed";
  EXPECT_TRUE(search->isVisible());
}

// The main window's question, and the boxes of the windows it opens.
TEST_P(PellamarBoxFocus, TheBoxesOfTheMainWindowAndItsDialogsGiveTheKeysBack) {
  ui::RealMessageBoxes real;
  QWidget* main = window_.get();
  // "&Salir" asks first; Enter and a click answer its default, No.
  std::vector<BoxFromWindow> cases = {{"the main window alt+s", [main] { return main; }, {"alt+s"}, "alt+b"}};
  EXPECT_EQ(SweepBoxFocus(cases, GetParam()), "");
  EXPECT_TRUE(window_->isVisible()) << "the question left the program";

  // The comments window, by "..." beside the service's comments: its
  // service's file has become a folder, so the comment cannot be written.
  std::filesystem::remove(Path("Eventos/Historico/2024-01/31/B.tti"));
  std::filesystem::create_directory(Path("Eventos/Historico/2024-01/31/B.tti"));
  std::string comments = "no comments window opened\n";
  testing_support::OnNextModal(
      [&] { window_->findChild<QPushButton*>("cmdCambia")->click(); },
      [&](QWidget* w) {
        auto* text = w->findChild<QLineEdit*>("NewComentario");
        if (!text) return;
        const auto typed = [text]() -> QWidget* {
          text->setFocus();
          return text;
        };
        // The comments read back, the kind of the next one
        // has the focus.
        const auto kind = [w]() -> QWidget* { return w->findChild<QWidget*>("TipoNewComentario"); };
        comments = SweepBoxFocus(
            {{"Comentario Enter", [typed, w] { return typed(), w; }, {"x", "Return"}, "alt+a", kind}},
            GetParam());
      });
  EXPECT_EQ(comments, "");

  // The company window, by "»Plugins": its program cannot start.
  std::string company = "no company window opened\n";
  testing_support::OnNextModal(
      [&] { window_->findChild<QPushButton*>("cmdDisketteCia")->click(); },
      [&](QWidget* w) {
        auto* programs = w->findChild<QListWidget*>();
        if (!programs || programs->count() == 0) return;
        programs->setCurrentRow(0);
        programs->setFocus();
        company = SweepBoxFocus({{"Reporte para Compañias alt+i", [w] { return w; }, {"alt+i"}, "alt+c"}},
                                GetParam());
      });
  EXPECT_EQ(company, "");
}

// With user access, after the login: the users' administration refusing
// to remove the user who logged in and asking before removing another,
// and its form of a new user refusing an empty login.
TEST_P(PellamarBoxFocus, TheUsersWindowsBoxesGiveTheKeysBack) {
  ASSERT_NO_FATAL_FAILURE(WithUsers());
  bool started = false;
  testing_support::OnNextModal([&] { started = window_->Start(); },
                               [&](QWidget* w) {
                                 w->findChild<QLineEdit*>("txtUsuario")->setText("jefe");
                                 w->findChild<QLineEdit*>("txtClave")->setText("clave");
                                 w->findChild<QPushButton*>("cmdAceptar")->click();
                               });
  ASSERT_TRUE(started);
  ASSERT_NO_FATAL_FAILURE(Found());
  list_->setCurrentRow(1);
  ui::RealMessageBoxes real;
  std::string admin = "no users' window opened\n", form = "no user's form opened\n";
  int users = -1;
  testing_support::OnNextModal(
      [&] { window_->findChild<QPushButton*>("cmdAdministrarUsuarios")->click(); },
      [&](QWidget* w) {
        auto* list = w->findChild<QListWidget*>("lstUsuarios");
        if (!list) return;
        const auto on = [w, list](const char* login) {
          return [w, list, login] {
            for (int i = 0; i < list->count(); ++i)
              if (list->item(i)->data(Qt::UserRole).toString() == login) list->setCurrentRow(i);
            list->setFocus();
            return w;
          };
        };
        admin = SweepBoxFocus({{"Usuarios alt+e on the user logged in", on("jefe"), {"alt+e"}, "alt+c"},
                               {"Usuarios alt+e on another user", on("otro"), {"alt+e"}, "alt+c"}},
                              GetParam());
        users = list->count();
        testing_support::OnNextModal(
            [&] { w->findChild<QPushButton*>("cmdNuevo")->click(); },
            [&](QWidget* f) {
              auto* login = f->findChild<QLineEdit*>("txtUsuario");
              const auto empty = [f, login] {
                if (login) {
                  login->clear();
                  login->setFocus();
                }
                return f;
              };
              form = SweepBoxFocus({{"Usuario alt+a with no login", empty, {"alt+a"}, "alt+c"}}, GetParam());
            });
      });
  EXPECT_EQ(admin, "");
  EXPECT_EQ(form, "");
  EXPECT_EQ(users, 2) << "a user was removed";
}

INSTANTIATE_TEST_SUITE_P(Desktop, PellamarBoxFocus, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
