#pragma once
// Shared by the window tests of the two company report programs: a
// working folder with its drive map, summary lists, and an answer for the
// folder dialog.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/report_generators/report_window/company_report_window.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/ini/adds_ini.h"
#include "suite_data/service_line.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/caption_fit.h"
#include "test_support/gui/folder_dialog_answer.h"
#include "test_support/sibling_folders.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/forms/form.h"

// The header of 12 May 2005 09:30, for 1 to 11 May 2005, and its report
// name without extension.
inline const std::string kStamps = "20050512093000_20050501000000-20050511235959";

// The program's folder is the scratch folder; "A:" maps to its "floppy"
// folder unless a test maps it elsewhere.
class ReportWindowTest : public TempDirTest {
 protected:
  ReportWindowTest(const char* program, const char* extension) : program_(program), extension_(extension) {}
  CompanyReportWindow::Program Prog(const std::string& commandLine) const {
    return {program_, dir_.string(), commandLine};
  }
  // The report of the lists that SummaryList writes.
  std::string ReportName() const { return kStamps + extension_; }
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(Path("floppy"));
    MapDiskette(Path("floppy"));
    Chdir();  // registro.cfg is read from the current folder
  }
  void TearDown() override {
    ::unsetenv("OSTREVO_DRIVES");
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }
  void MapDiskette(const std::string& folder) {
    if (folder.empty())
      ::unsetenv("OSTREVO_DRIVES");
    else
      ::setenv("OSTREVO_DRIVES", ("A=" + folder).c_str(), 1);
    ospath::ReloadMaps();
  }
  void Write(const std::string& rel, const std::string& bytes) { WriteBytes(Path(rel), bytes); }

  // Program folders whose messages name a path: inside the drive "C:"
  // (the scratch folder's "c", mapped with "A:" by MapDrives), a name of
  // Windows-1252 among them, and outside every drive.  `shown` is the
  // folder as a message names it.
  struct MessageFolder {
    std::string why, rel, shown;
  };
  std::vector<MessageFolder> MessageFolders() const {
    return {{"inside the drive", "c/Ostrevo/Cias", "C:\\Ostrevo\\Cias"},
            {"a name of Windows-1252", "c/Ostrevo/Compañías", win1252::FromUtf8("C:\\Ostrevo\\Compañías")},
            {"outside every drive", "otro/Cias", ospath::SuiteForm(Path("otro/Cias"))}};
  }
  void MapDrives() {
    ::setenv("OSTREVO_DRIVES", ("C=" + Path("c") + ";A=" + Path("floppy")).c_str(), 1);
    ospath::ReloadMaps();
  }
  // The program in that folder, as the program reads its own folder.
  CompanyReportWindow::Program ProgIn(const MessageFolder& f) const {
    std::filesystem::create_directories(Path(f.rel));
    return {program_, ospath::FromNative(Path(f.rel)), ""};
  }
  std::string Read(const std::string& rel) const { return ReadBytes(Path(rel)); }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(Path(rel)); }

  // The window of a program living in each folder of StrayPickTable, its
  // summary list `list` in its folder, writes its report there; "&Fichero"
  // with the stray folder chosen tells that it cannot use it, and nothing
  // is written anywhere: neither a copy in the program's own folder nor a
  // file of the chosen folder's last name, nor anything in a sibling's.
  template <class Window>
  void FicheroRefusesEveryStrayPick(const std::string& list) {
    int n = 0;
    for (const auto& c : testing_support::StrayPickTable()) {
      SCOPED_TRACE(c.why);
      const std::string box = Path("picks" + std::to_string(++n));
      const std::string mine = box + "/" + c.program;
      for (const std::string& d : {mine, box + "/" + c.chosen}) std::filesystem::create_directories(d);
      WriteBytes(mine + "/Master.lst", list);
      std::filesystem::current_path(mine);
      Window w(CompanyReportWindow::Program{program_, ospath::SuiteForm(mine), ""});
      ASSERT_TRUE(w.Load());
      ASSERT_TRUE(std::filesystem::exists(mine + "/" + ReportName()));
      const std::string before = testing_support::FolderTree(box);
      ui::MessageScript boxes;
      testing_support::FolderDialogAnswer answer(box + "/" + c.chosen);
      w.cmdFichero->click();
      EXPECT_TRUE(answer.seen);
      EXPECT_EQ(boxes.shown().size(), 1u);
      if (!boxes.shown().empty()) {
        EXPECT_EQ(boxes.shown()[0].text.rfind("No se puede usar la carpeta elegida", 0), 0u)
            << boxes.shown()[0].text;
      }
      EXPECT_EQ(testing_support::FolderTree(box), before);
    }
    Chdir();
  }

 private:
  std::string program_;
  std::string extension_;
};

inline std::string SummaryList(const std::vector<ServiceRecord>& services) {
  std::vector<std::string> lines;
  for (ServiceRecord s : services) lines.push_back(ModOstrevo::ServiceToLine(s));
  return ModOstrevo::SummaryListText(DateTime::FromParts(2005, 5, 12, 9, 30), DateTime::FromParts(2005, 5, 1),
                                     DateTime::FromParts(2005, 5, 11, 23, 59, 59), "", "", "", lines);
}

// Notes the window's caption at the moment it is first shown.
class ShownCaption : public QObject {
 public:
  QString caption;
  int shows = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
      if (shows++ == 0) caption = static_cast<QWidget*>(o)->windowTitle();
    }
    return false;
  }
};

using testing_support::FolderDialogAnswer;

// The shown window: 4140 by 1545 twips, every caption whole.
inline void ExpectSizeAndCaptionsThatFit(const CompanyReportWindow& w) {
  EXPECT_EQ(w.size(), QSize(ui::PixelsX(4140), ui::PixelsY(1545)));
  const auto misfits = testing_support::CaptionsThatDoNotFit(&w);
  EXPECT_TRUE(misfits.empty()) << testing_support::Describe(misfits);
}

// Loads the window with "&Salir" clicked the first time it serves its
// events while shown (a timer of no delay runs only then), as the user's
// click arrives while the report is written; the program must go on to
// the report and stay.  True when the window loaded and the click came.
template <class Window>
bool LoadWithSalirClickedMidWay(Window& w) {
  bool clicked = false;
  QTimer salir;
  QObject::connect(&salir, &QTimer::timeout, [&] {
    if (clicked || !w.isVisible()) return;
    clicked = true;
    QTest::mouseClick(w.cmdSalir, Qt::LeftButton);
  });
  salir.start(0);
  const bool loaded = w.Load();
  return loaded && clicked;
}

// With the diskette's folder gone, "&Diskette" tells that it cannot copy
// the report, naming it `report`.
template <class Window>
void ExpectNoDisketteFor(Window& w, const std::filesystem::path& floppy, const std::string& report) {
  std::filesystem::remove(floppy);
  ui::MessageScript boxes;
  w.cmdDiskette->click();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "No se puede copiar " + report +
                win1252::FromUtf8(": la unidad o la carpeta de destino no está disponible."));
  std::filesystem::create_directories(floppy);
}

// A summary list whose header counts `count` services, the longest count
// a list of the suite carries.
inline std::string WithHeaderCount(std::string list, const std::string& count) {
  const size_t eol = list.find("\r\n");
  const size_t tab = list.rfind('\t', eol);
  return list.replace(tab + 1, eol - tab - 1, count);
}
