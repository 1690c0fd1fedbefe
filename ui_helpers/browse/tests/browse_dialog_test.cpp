#include "ui_helpers/browse/browse_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files/os_path.h"
#include "test_support/gui/folder_dialog_answer.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/browse/adds_browse.h"

namespace fs = std::filesystem;

namespace {

using DialogAnswer = testing_support::FolderDialogAnswer;

class BrowseDialogTest : public TempDirTest {};

TEST_F(BrowseDialogTest, OpensWithTheStartFolderSelectedAndGivesTheChosenOne) {
  fs::create_directories(Path("Informes/Enero"));
  QWidget owner;
  DialogAnswer a;
  a.Arm(QString::fromStdString(Path("Informes/Enero")));
  std::string r = BrowseDialog::BrowseForFolder(&owner, "Grabar planilla en:", Path("Informes"));
  ASSERT_TRUE(a.seen);
  EXPECT_TRUE(a.modal);
  EXPECT_EQ(a.title, "Grabar planilla en:");
  EXPECT_EQ(a.openedAt, QString::fromStdString(dir_.string()));
  EXPECT_EQ(a.selected, QString::fromStdString(Path("Informes")));
  EXPECT_EQ(r, Path("Informes/Enero"));
  EXPECT_EQ(BrowseDialog::StartFolder(), Path("Informes"));
}

TEST_F(BrowseDialogTest, CancelGivesAnEmptyText) {
  DialogAnswer a;
  a.Arm("");
  EXPECT_EQ(BrowseDialog::BrowseForFolder(nullptr, "x", Path("")), "");
  EXPECT_TRUE(a.seen);
}

TEST_F(BrowseDialogTest, EmptyOrMissingStartFolderStillOpens) {
  fs::create_directories(Path("Destino"));
  for (const std::string& start : {std::string(), Path("no-existe")}) {
    DialogAnswer a;
    a.Arm(QString::fromStdString(Path("Destino")));
    EXPECT_EQ(BrowseDialog::BrowseForFolder(nullptr, "Seleccione el directorio correspondiente:", start),
              Path("Destino"))
        << start;
    EXPECT_TRUE(a.seen);
  }
}

TEST_F(BrowseDialogTest, RootKeepsItsSeparator) {
  DialogAnswer a;
  a.Arm("/");
  EXPECT_EQ(BrowseDialog::BrowseForFolder(nullptr, "x", "/"), "/");
}

TEST_F(BrowseDialogTest, StatusLineOnlyWhenAskedFor) {
  fs::create_directories(Path("Uno"));
  DialogAnswer a;
  a.Arm(QString::fromStdString(Path("Uno")), "BrowseDialogStatus");
  EXPECT_EQ(BrowseDialog::BrowseForFolder(nullptr, "x", "", BrowseDialog::kStatusText), Path("Uno"));
  EXPECT_EQ(a.status, QString::fromStdString(Path("Uno")));
  DialogAnswer b;
  b.Arm(QString::fromStdString(Path("Uno")), "BrowseDialogStatus");
  EXPECT_EQ(BrowseDialog::BrowseForFolder(nullptr, "x", ""), Path("Uno"));
  EXPECT_EQ(b.status, "");
  EXPECT_EQ(BrowseDialog::FarProc(1234), 1234);
}

// A folder whose name Windows-1252 cannot spell comes back as a text that
// leads to it again, not to its sibling spelled the same; a sibling whose
// spelling another folder was given first is refused with a message.
TEST_F(BrowseDialogTest, AChosenFolderBeyondWindows1252IsReachedAgainOrRefused) {
  const std::string first = Path("\xCE\xA9mega"), second = Path("\xCE\xA3mega");  // Ωmega, Σmega
  fs::create_directories(first);
  fs::create_directories(second);
  for (const std::string& chosen : {first, second}) {
    ui::MessageScript boxes;
    DialogAnswer a;
    a.Arm(QString::fromStdString(chosen));
    const std::string r = BrowseDialog::BrowseForFolder(nullptr, "x", "");
    ASSERT_TRUE(a.seen);
    if (chosen == first) {
      EXPECT_TRUE(boxes.shown().empty());
      EXPECT_EQ(ospath::Native(r + "\\uno.txt"), first + "/uno.txt");
    } else {
      EXPECT_EQ(r, "");
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text.rfind("No se puede usar la carpeta elegida", 0), 0u);
    }
  }
}

// A program that reaches its own folder by the remembered text of a name
// Windows-1252 cannot spell (or by a literal "?" name beside one it cannot
// spell), and a folder chosen beside or below it, through both folder
// dialogs.  A choice whose text would lead elsewhere is refused with the
// dialog's message; an accepted one leads to the chosen folder; and in
// every case each text the program reached before (its folder, files and
// folders below it) leads where it did.
TEST_F(BrowseDialogTest, AChoiceNeverChangesWhereTheProgramsOwnTextsLead) {
  const std::string omega = "\xCE\xA9mega", petr = "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80",  // Ωmega, Петр
      ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";                                        // Иван
  struct Case {
    const char* why;
    std::string program, chosen;  // below the case's folder
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"a literal ?mega beside the program's Ωmega", omega, "?mega", false},
      {"a folder below a literal ?mega", omega, "?mega/sub", false},
      {"a name holding \\ that reads as below Ωmega", omega, "?mega\\sub", false},
      {"a sibling installation's folder below its own name", "s/" + petr, "s/" + ivan + "/Datos", false},
      {"a sibling installation itself", "s/" + petr, "s/" + ivan, false},
      {"a folder above the program's, spelled as its parent", "s/" + petr + "/app", "s/" + ivan, false},
      {"Ωmega beside the program's literal ?mega", "?mega", omega, false},
      {"a folder below the program's own", omega, omega + "/Informes", true},
      {"a name of Windows-1252 beside it", omega,
       "Compa\xC3\xB1\xC3\xAD"
       "a",
       true},
      {"a sibling of another spelling", "s/" + petr, "s/Juan/Datos", true},
  };
  using Dialog = std::function<std::string()>;
  const std::vector<std::pair<const char*, Dialog>> dialogs = {
      {"BrowseForFolder", [] { return BrowseDialog::BrowseForFolder(nullptr, "x", ""); }},
      {"Win_BrowseDirectoryDialog",
       [] { return AddsBrowse::Win_BrowseDirectoryDialog(nullptr, "x", "").value_or(""); }}};
  int n = 0;
  for (const auto& [dialog, open] : dialogs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dialog) + ": " + c.why);
      const std::string box = Path(std::to_string(++n)) + "/";
      for (const std::string& d : {c.program, c.chosen, c.program + "/Datos", c.chosen + "/Datos"})
        fs::create_directories(box + d);
      const std::string own = ospath::SuiteForm(box + c.program);  // as the program takes it at start
      ASSERT_EQ(ospath::Native(own + "\\a.ini"), box + c.program + "/a.ini");
      const std::vector<std::string> texts = {own,
                                              own + "\\Datos\\a.ini",
                                              own + "\\sub",
                                              own + "\\app\\a.ini",
                                              ospath::SuiteText(box + c.chosen) + "\\a.ini",
                                              ospath::SuiteText(box + c.chosen) + "\\Datos\\a.ini"};
      std::vector<std::string> before;
      for (const std::string& t : texts) before.push_back(ospath::NativeAsWritten(t));

      ui::MessageScript boxes;
      DialogAnswer a;
      a.Arm(QString::fromStdString(box + c.chosen));
      const std::string r = open();
      ASSERT_TRUE(a.seen);
      if (c.accepted) {
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(ospath::Native(r + "\\a.ini"), box + c.chosen + "/a.ini") << r;
        EXPECT_EQ(ospath::Native(r + "\\Datos"), box + c.chosen + "/Datos") << r;
      } else {
        EXPECT_EQ(r, "");
        EXPECT_EQ(boxes.shown().size(), 1u);
        if (!boxes.shown().empty()) {
          EXPECT_EQ(boxes.shown()[0].text.rfind("No se puede usar la carpeta elegida", 0), 0u);
        }
      }
      for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ospath::NativeAsWritten(texts[i]), before[i]) << texts[i];
    }
  }
}

}  // namespace
