// The saves of Pellamar's main window from a line of its service list, on
// the offscreen platform: "&Asignar", the comment window's "&Agregar" and
// the edit mode's "&Grabar" reach the file the search listed for the line
// (beside a sibling that its suite text spells), and a file removed since
// the search is refused with a message that names it, nothing written and
// the line kept.  Message boxes are answered from a script.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/reports_admin/service_panel.h"
#include "apps/reports_admin/wn_comentario.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/win1252.h"
#include "suite_data/service_line.h"
#include "suite_data/suite_config.h"
#include "test_support/file_bytes.h"
#include "test_support/sibling_folders.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

namespace fs = std::filesystem;

// Builds a service file in which only the number and the plate vary. The number lets LineOfNumber
// find the service again, and the plate shows whether a save changed it.
std::string ServiceText(const std::string& number, const std::string& plate) {
  return "[Cliente]\r\nNombre=Calvaro Sur\r\nDenunciante=Ana<<Central\r\n[Vehiculo]\r\nPatente=" + plate +
         "\r\n[Servicio]\r\nNumero=" + number +
         "\r\n[Evento]\r\nMovil Asignado=Movil 3\r\n[Finalizado]\r\nComentario=Chofer: CH-1/&&/\r\n";
}

// The numeric value appears in the failure traces: 0 is Price, 1 is Comment and 2 is Edit.
enum class Save { Price, Comment, Edit };

// A test writes its files under day_, calls Searched, selects the row LineOfNumber gives and makes
// the save with SaveSelected. It then reads the files back from disk.
class ListSavesWindowTest : public TempDirTest {
 protected:
  // As a member it is built before SetUp changes the suite's settings and destroyed after
  // TearDown.
  ConfigSnapshot config_;
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    std::ofstream(Path("Travesol.ini"), std::ios::binary) << "[General]\r\nAcceso por usuarios=NO\r\n";
    std::ofstream(Path("GenPrecios.def"), std::ios::binary)
        << "[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=10\r\nPrecio Km. Adicional=2\r\n";
    day_ = dir_ / "Eventos/Historico/2024-01/31";
  }
  void TearDown() override {
    window_.reset();
    TempDirTest::TearDown();
  }
  // A fresh window that searched the day.
  void Searched() {
    // The new window is built before the assignment would drop an old one, so the tests reset
    // window_ themselves before they rewrite the files.
    window_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(window_->Start());
    // First and last date are the same, so the search covers just the day whose folder is day_.
    window_->findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 31));
    window_->findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 1, 31));
    window_->cmdBuscar_Click();
    list_ = window_->findChild<QListWidget*>("ListPreServicio");
    panel_ = window_->findChild<ServicePanel*>();
  }
  // The line of the service of that number.
  int LineOfNumber(const std::string& number) {
    // The index found is used as a row of list_, which relies on both lists having the same order.
    // The result is -1 when no line has the number, so callers check it before selecting.
    for (size_t i = 0; i < window_->ListServicio.size(); ++i) {
      std::string line = window_->ListServicio[i];
      if (ModOstrevo::LineToService(line).Numero == number) return static_cast<int>(i);
    }
    return -1;
  }
  // The save, as the user makes it on the selected line; the messages shown.
  std::vector<ui::ShownMessage> SaveSelected(Save save) {
    // Yes answers the question a save may ask, and Ok a message that may follow it. The script is
    // local, so shown() holds the messages of this save alone.
    ui::MessageScript yes({ui::MsgResult::Yes, ui::MsgResult::Ok});
    switch (save) {
      case Save::Price:
        window_->findChildren<QRadioButton*>("OpcionMovidaUrbana")[0]->click();
        window_->findChild<QLineEdit*>("KmsAdicionales")->setText("3");
        window_->findChild<QPushButton*>("cmdAsignar")->click();
        break;
      case Save::Comment: {
        // The slot is called directly on a window that is not shown, so no dialog has to be
        // closed.
        wnComentario w(window_.get());
        w.findChild<QLineEdit*>("NewComentario")->setText("Revisar");
        w.cmdAceptar_Click();
        break;
      }
      case Save::Edit:
        // Edit mode has to be entered before the plate is changed and cmdGrabar is clicked.
        panel_->cmdModificarServicio_Click();
        window_->findChild<QLineEdit*>("Patente")->setText("NUEVA99");
        window_->findChild<QPushButton*>("cmdGrabar")->click();
        break;
    }
    return yes.shown();
  }
  // Looks for text that only the given save puts in the file: ServiceText writes none of these
  // three strings.
  static bool Holds(const std::string& text, Save save) {
    switch (save) {
      case Save::Price:
        // GenPrecios.def gives 10 as the base and 2 per additional kilometre, and SaveSelected
        // types 3 kilometres: 10 + 3 * 2 = 16.
        return text.find("Precio Total=16\r\n") != std::string::npos;
      case Save::Comment:
        return text.find("> Revisar.") != std::string::npos;
      case Save::Edit:
        return text.find("Patente=NUEVA99\r\n") != std::string::npos;
    }
    return false;
  }

  ui::MessageScript quiet_;
  fs::path day_;
  std::unique_ptr<wnPrincipalList> window_;
  // This and panel_ point into window_, so they are valid only until it is reset; Searched sets
  // them again.
  QListWidget* list_ = nullptr;
  ServicePanel* panel_ = nullptr;
};

// Each pair of names is tried in both roles, so the saved file is once the listed name and once
// its sibling, with all three saves for each.
TEST_F(ListSavesWindowTest, EachSaveReachesTheLinesOwnFileBesideItsSibling) {
  for (const testing_support::SiblingFiles& c : testing_support::SiblingFileTable()) {
    for (const bool odd : {true, false}) {
      const std::string name = odd ? c.listed : c.sibling;
      // A name with a slash lies in a subfolder, which the search of the day does not list. It can
      // still be the other file, hence the separate parent folder created below.
      if (name.find('/') != std::string::npos) continue;  // not listed
      for (const Save save : {Save::Price, Save::Comment, Save::Edit}) {
        SCOPED_TRACE(::testing::PrintToString(c) + (odd ? ", the odd one, " : ", its sibling, ") +
                     std::to_string(static_cast<int>(save)));
        window_.reset();
        // The previous round changed its file, so each round starts from freshly written ones.
        fs::remove_all(dir_ / "Eventos");
        const fs::path mine = day_ / name, other = day_ / (odd ? c.sibling : c.listed);
        fs::create_directories(other.parent_path());
        fs::create_directories(day_);
        const std::string otherText = ServiceText("20240131008", "OTRA-2");
        WriteBytes(mine.string(), ServiceText("20240131007", "MIA-1"));
        WriteBytes(other.string(), otherText);
        Searched();
        // The row is picked by service number, since the two file names may read the same in the
        // list.
        const int k = LineOfNumber("20240131007");
        ASSERT_GE(k, 0);
        list_->setCurrentRow(k);
        const auto shown = SaveSelected(save);
        // Price and Edit ask one question and Comment asks none, so a refusal or error message
        // would raise the count.
        ASSERT_EQ(shown.size(), save == Save::Comment ? 0u : 1u);  // the question alone
        const std::string now = ReadBytes(mine.string());
        EXPECT_TRUE(Holds(now, save)) << now;
        // The old plate must survive a price or a comment and be gone after an edit.
        EXPECT_EQ(now.find("Patente=MIA-1\r\n") != std::string::npos, save != Save::Edit) << now;
        EXPECT_EQ(ReadBytes(other.string()), otherText);
      }
    }
  }
}

TEST_F(ListSavesWindowTest, AFileRemovedSinceTheSearchIsRefusedByName) {
  // The two bytes are the UTF-8 form of a Greek capital omega, which Windows-1252 lacks, so the
  // name reads "?abc.tti". The literal is split because "abc" are hex digits and would otherwise
  // be taken into the \xA9 escape.
  const std::string name =
      "\xCE\xA9"
      "abc.tti";  // its text "?abc.tti" spells its sibling's name
  for (const Save save : {Save::Price, Save::Comment, Save::Edit}) {
    SCOPED_TRACE(static_cast<int>(save));
    window_.reset();
    fs::remove_all(dir_ / "Eventos");
    fs::create_directories(day_);
    const std::string sibling = ServiceText("20240131008", "OTRA-2");
    WriteBytes((day_ / name).string(), ServiceText("20240131007", "MIA-1"));
    WriteBytes((day_ / "?abc.tti").string(), sibling);
    Searched();
    const int k = LineOfNumber("20240131007");
    ASSERT_GE(k, 0);
    list_->setCurrentRow(k);
    const std::string line = window_->ListServicio[static_cast<size_t>(k)];
    // Removed after the search and the selection, so the window still holds a line for a file that
    // is gone.
    fs::remove(day_ / name);
    const auto shown = SaveSelected(save);
    ASSERT_FALSE(shown.empty());
    // The question may come first, so the refusal is the last message. It is converted because the
    // expected text below is UTF-8.
    const std::string told = win1252::ToUtf8(shown.back().text);
    EXPECT_NE(told.find("?abc.tti ya no está en su carpeta"), std::string::npos) << told;
    // The sibling really bears the name the line spells, so a save that opened the file by that
    // text would land here.
    EXPECT_EQ(ReadBytes((day_ / "?abc.tti").string()), sibling);
    // A save must not create the removed file anew either.
    EXPECT_FALSE(fs::exists(day_ / name));
    EXPECT_EQ(list_->count(), 2);
    EXPECT_EQ(window_->ListServicio[static_cast<size_t>(k)], line);
    EXPECT_FALSE(fs::exists(dir_ / "Torvesa"));
  }
}

}  // namespace
