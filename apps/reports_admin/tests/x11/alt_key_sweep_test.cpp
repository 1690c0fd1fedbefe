// Pellamar's Alt keys pressed through the X server (xdotool), on screens
// of 1366x768 and 1024x768, without a window manager and under openbox.
// In the word search "Búsqueda", which floats over the main window and
// shares letters with it ("&Buscar", "&Salir", "&Asignar"), each key
// presses the search's own button: the words are found, then the next and
// the previous hit, and the window hides; nothing happens in the main
// window.  Then each window the program opens (the main window, the
// search, the comments, the company window, the listing's boxes, the login
// and the users' windows) meets the sweep: each Alt key it shows reaches
// its own control and no other window's, and each letter that none of its
// controls takes types nothing into any of its boxes.  Where the operators
// type (the plate, a price, the search's words, a comment written into the
// service file) a free letter leaves what they typed as it was.
#include "test_support/gui/alt_key_sweep.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/reports_admin/logic/user_database.h"
#include "apps/reports_admin/wn_listing.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "core/base/win1252.h"
#include "pellamar_on_x.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/x11/x11_windows.h"

namespace {

using testing_support::HoldsTheKeyboard;
using testing_support::ShowSettled;
using testing_support::SweepAltKeys;
using testing_support::SweepNextModal;
using testing_support::WaitFor;
using x_input::Key;

using PellamarAltKeys = x_input::PellamarOnX;

TEST_P(PellamarAltKeys, TheWordSearchsKeysPressItsOwnButtons) {
  int searches = 0, assigned = 0;
  QObject::connect(window_.get(), &wnPrincipalList::searchStarted, [&] { ++searches; });
  QObject::connect(window_->findChild<QPushButton*>("cmdAsignar"), &QPushButton::clicked,
                   [&] { ++assigned; });
  list_->setCurrentRow(2);
  wnSearchReportes* search = OpenSearch();
  ASSERT_NE(search, nullptr);
  ASSERT_EQ(testing_support::RunTool({"xdotool", "type", "--delay", "40", "ruta"}), 0);
  ASSERT_TRUE(WaitFor([&] { return search->findChild<QLineEdit*>("TextoABuscar")->text() == "ruta"; }));

  // Every service is on the road: each key moves the hit by one line.
  const struct {
    const char* key;
    int row;
    const char* focus;
  } steps[] = {
      {"alt+b", 0, "cmdBuscarSiguiente"}, {"alt+s", 1, nullptr}, {"alt+s", 2, nullptr}, {"alt+a", 1, nullptr},
      {"alt+b", 0, "cmdBuscarSiguiente"}, {"alt+s", 1, nullptr}, {"alt+s", 2, nullptr}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.key);
    ASSERT_TRUE(WaitFor([&] { return HoldsTheKeyboard(search); }));
    Key(s.key);
    EXPECT_TRUE(WaitFor([&] { return list_->currentRow() == s.row; }, 5000)) << "row " << list_->currentRow();
    if (s.focus) {
      EXPECT_TRUE(WaitFor([&] { return search->findChild<QWidget*>(s.focus)->hasFocus(); }, 5000))
          << testing_support::NameOf(QApplication::focusWidget());
    }
  }
  // From the last line there is no next hit: the search says so.
  EXPECT_TRUE(quiet_.shown().empty());
  Key("alt+s");
  EXPECT_TRUE(WaitFor([&] { return !quiet_.shown().empty(); }, 5000));
  EXPECT_EQ(list_->currentRow(), 2);
  Key("alt+o");
  EXPECT_TRUE(WaitFor([&] { return !search->isVisible(); }, 5000));

  x_input::Serve(300);
  EXPECT_EQ(searches, 0) << "the main window's search ran";
  EXPECT_EQ(assigned, 0) << "the main window's assignment ran";
  EXPECT_TRUE(window_->isVisible()) << "the main window's exit ran";
  ASSERT_EQ(quiet_.shown().size(), 1u);
  EXPECT_EQ(quiet_.shown()[0].text, "No hay mas coincidencias");
}

// The windows opened without user access: the main window, the search,
// the comments, the company window and the listing's boxes.
TEST_P(PellamarAltKeys, EachKeyOfEachWindowReachesItsOwnControl) {
  list_->setCurrentRow(0);
  std::vector<std::string> keys;
  EXPECT_EQ(SweepAltKeys(window_.get(), &keys), "");
  for (const char* k : {"alt+b", "alt+u", "alt+a", "alt+m", "alt+s"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k << " not swept in the main window";
  // Editing shows "&Grabar" too.
  auto* modificar = window_->findChild<QPushButton*>("cmdModificarServicio");
  modificar->click();
  ASSERT_TRUE(window_->findChild<QPushButton*>("cmdGrabar")->isVisible());
  keys.clear();
  EXPECT_EQ(SweepAltKeys(window_.get(), &keys), "");
  EXPECT_NE(std::find(keys.begin(), keys.end(), "alt+g"), keys.end()) << "alt+g not swept while editing";
  modificar->click();

  wnSearchReportes* search = OpenSearch();
  ASSERT_NE(search, nullptr);
  keys.clear();
  EXPECT_EQ(SweepAltKeys(search, &keys), "");
  EXPECT_EQ(keys, (std::vector<std::string>{"alt+b", "alt+s", "alt+a", "alt+o"}));
  search->hide();
  ASSERT_TRUE(WaitFor([&] { return HoldsTheKeyboard(window_.get()); }));

  // The comments, by "..." beside the service's comments.
  EXPECT_EQ(SweepNextModal([&] { window_->findChild<QPushButton*>("cmdCambia")->click(); }), "");
  // The company window, by "»Plugins".
  EXPECT_EQ(SweepNextModal([&] { window_->findChild<QPushButton*>("cmdDisketteCia")->click(); }), "");
  // The listing's boxes: the file's name, and the question before printing.
  ui::RealMessageBoxes real;
  auto* listing = window_->findChild<ListadoEventos*>();
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(SweepNextModal([&] { listing->GuardarListadoRTF(); }), "");
  EXPECT_EQ(SweepNextModal([&] { listing->ImprimirListado(); }), "");
}

// Where the operators type: a letter that no control of the window takes
// (nor "&Grabar" while it is hidden) types nothing into the service's
// boxes, the search's words or a comment written into the service file,
// while the box goes on taking what is typed without Alt.
TEST_P(PellamarAltKeys, AFreeLetterTypesNothingWhereTheOperatorsType) {
  list_->setCurrentRow(0);
  testing_support::ShiftPresses marks;
  const auto typed = [&](QLineEdit* box, const std::string& text, const std::vector<std::string>& alt,
                         const std::string& expected) {
    SCOPED_TRACE(box->objectName().toStdString() + " " + text);
    x_input::ClickAt(x_input::CentreOf(box));
    ASSERT_TRUE(WaitFor([&] { return box->hasFocus() && HoldsTheKeyboard(box->window()); }));
    box->selectAll();
    ASSERT_EQ(testing_support::RunTool({"xdotool", "type", "--delay", "40", text}), 0);
    ASSERT_TRUE(WaitFor([&] { return box->text().toStdString() == text; })) << box->text().toStdString();
    for (const std::string& k : alt) {
      if (k.rfind("alt+", 0) == 0) {
        ASSERT_FALSE(testing_support::UsedAltKeys(box->window()).count(Qt::Key_A + (k[4] - 'a')))
            << k << " is a key of the window";
      }
    }
    ASSERT_TRUE(testing_support::PressKeys(alt, marks));
    EXPECT_EQ(box->text().toStdString(), expected);
  };
  ASSERT_FALSE(window_->findChild<QPushButton*>("cmdGrabar")->isVisible());
  typed(window_->findChild<QLineEdit*>("SeekPatente"), "734", {"alt+z", "alt+g"}, "734");
  // A price box, which selects its amount when it takes the focus.
  typed(window_->findChild<QLineEdit*>("PrecioPeajes"), "12,50", {"alt+z"}, "12,50");

  wnSearchReportes* search = OpenSearch();
  ASSERT_NE(search, nullptr);
  typed(search->findChild<QLineEdit*>("TextoABuscar"), "grua", {"alt+q"}, "grua");
  search->hide();
  ASSERT_TRUE(WaitFor([&] { return HoldsTheKeyboard(window_.get()); }));

  // A comment ended with Enter goes into the service file as it was typed.
  testing_support::OnNextModal([&] { window_->findChild<QPushButton*>("cmdCambia")->click(); },
                               [&](QWidget* w) {
                                 auto* text = w->findChild<QLineEdit*>("NewComentario");
                                 ASSERT_NE(text, nullptr);
                                 typed(text, "llamar", {"alt+x"}, "llamar");
                                 // Enter adds the comment (its writing takes no keys).
                                 ASSERT_EQ(testing_support::RunTool({"xdotool", "key", "Return"}), 0);
                                 EXPECT_TRUE(WaitFor([&] { return text->text().isEmpty(); }));
                               });
  std::string comments;
  for (const char* f : {"A.tti", "B.tti", "C.tti"}) {
    std::ifstream in(Path(std::string("Eventos/Historico/2024-01/31/") + f), std::ios::binary);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Comentario=", 0) == 0) comments += line + "\n";
  }
  EXPECT_NE(comments.find("> llamar."), std::string::npos) << comments;
  EXPECT_EQ(comments.find("llamarx"), std::string::npos) << comments;
}

// With user access: the login before the main window, then the users'
// administration and its form of a user.
TEST_P(PellamarAltKeys, TheLoginAndTheUsersWindowsKeysReachTheirOwnControls) {
  ASSERT_NO_FATAL_FAILURE(WithUsers());
  bool started = false;
  std::string login = SweepNextModal([&] { started = window_->Start(); },
                                     [&](QWidget* w) {
                                       std::string out = testing_support::SweepOnceItHoldsTheKeyboard(w);
                                       w->findChild<QLineEdit*>("txtUsuario")->setText("jefe");
                                       w->findChild<QLineEdit*>("txtClave")->setText("clave");
                                       w->findChild<QPushButton*>("cmdAceptar")->click();
                                       return out;
                                     });
  EXPECT_EQ(login, "");
  for (const auto& m : quiet_.shown()) ADD_FAILURE() << m.text;
  ASSERT_TRUE(started);
  ASSERT_NO_FATAL_FAILURE(Found());

  std::string form;
  EXPECT_EQ(SweepNextModal([&] { window_->findChild<QPushButton*>("cmdAdministrarUsuarios")->click(); },
                           [&](QWidget* admin) {
                             std::string out = testing_support::SweepOnceItHoldsTheKeyboard(admin);
                             form =
                                 SweepNextModal([&] { admin->findChild<QPushButton*>("cmdNuevo")->click(); });
                             return out;
                           }),
            "");
  EXPECT_EQ(form, "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, PellamarAltKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
