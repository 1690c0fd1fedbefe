#include "ui_helpers/browse/browse_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <filesystem>

#include "core/files/os_path.h"
#include "test_support/gui/folder_dialog_answer.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"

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

}  // namespace
