#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "core/shell/tests/scripted_ui.h"
#include "test_support/child_run.h"
#include "test_support/drives.h"

namespace fs = std::filesystem;

namespace {

size_t Count(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

class FileOperationTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(Path("floppy"));
    fs::create_directories(Path("Cias"));
    ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string() + ";A=" + Path("floppy")).c_str(), 1);
    ::setenv("XDG_DATA_HOME", Path("xdg").c_str(), 1);
    ospath::ReloadMaps();
    Make("Cias/Informe.xls", "informe nuevo");
  }
  void TearDown() override {
    ::unsetenv("OSTREVO_DRIVES");
    ::unsetenv("XDG_DATA_HOME");
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }
  void Make(const std::string& rel, const std::string& text) {
    fs::create_directories(fs::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary) << text;
  }
  ScriptedUi s_;
};

TEST_F(FileOperationTest, CopiesAReportToTheDisketteAndAsksBeforeReplacing) {
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 160, "C:\\Cias\\Informe.xls", "A:", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("floppy/Informe.xls")), "informe nuevo");
  EXPECT_TRUE(s_.asked.empty());
  ASSERT_FALSE(s_.progress.empty());
  EXPECT_EQ(s_.progress.back().bytesDone, 13);
  EXPECT_EQ(s_.progress.back().bytesTotal, 13);
  EXPECT_FALSE(s_.progress.back().simple);

  // The file is there now: the answer decides.
  Make("floppy/Informe.xls", "informe viejo");
  s_.answers = {FileOperationAnswer::No};
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 160, "C:\\Cias\\Informe.xls", "A:\\", s_.Ui()));
  ASSERT_EQ(s_.asked.size(), 1u);
  EXPECT_EQ(s_.asked[0], FileOperationQuestion::ReplaceFile);
  EXPECT_NE(s_.texts[0].find(W("¿Desea reemplazarlo?")), std::string::npos);
  EXPECT_EQ(ReadBytes(Path("floppy/Informe.xls")), "informe viejo");
  s_.answers = {FileOperationAnswer::Cancel};
  EXPECT_FALSE(AddsShell::File_Operacion(AddsShell::kCopy, 160, "C:\\Cias\\Informe.xls", "A:", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("floppy/Informe.xls")), "informe viejo");
  s_.answers = {FileOperationAnswer::Yes};
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 160, "C:\\Cias\\Informe.xls", "A:", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("floppy/Informe.xls")), "informe nuevo");
  // No window at all: nothing is replaced without consent.
  Make("floppy/Informe.xls", "informe viejo");
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 160, "C:\\Cias\\Informe.xls", "A:"));
  EXPECT_EQ(ReadBytes(Path("floppy/Informe.xls")), "informe viejo");
  EXPECT_EQ(Count(Path("floppy")), 1u);
}

TEST_F(FileOperationTest, NoConfirmationFlagsReplaceAndCreateFoldersSilently) {
  // The agent copies a received file into place: missing folders are made.
  Make("Descarga.tmp", "programa");
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 816, "C:\\Descarga.tmp",
                                        "C:\\Suite\\Nueva\\Pellamar.exe", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("Suite/Nueva/Pellamar.exe")), "programa");
  Make("Descarga.tmp", "programa 2");
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 816, "C:\\Descarga.tmp",
                                        "C:\\Suite\\Nueva\\Pellamar.exe", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("Suite/Nueva/Pellamar.exe")), "programa 2");
  EXPECT_TRUE(s_.asked.empty());
  ASSERT_FALSE(s_.progress.empty());
  EXPECT_TRUE(s_.progress.back().simple);
  // Without 0x200 a new folder is asked for; No leaves it uncreated.
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 0, "C:\\Descarga.tmp", "C:\\Otra\\x.tmp", s_.Ui()));
  ASSERT_EQ(s_.asked.size(), 1u);
  EXPECT_EQ(s_.asked[0], FileOperationQuestion::CreateFolder);
  EXPECT_FALSE(fs::exists(Path("Otra")));
  // Flags beyond 16 bits count as none: the questions come back.
  Make("Suite/Nueva/Pellamar.exe", "viejo");
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 65536 + 816, "C:\\Descarga.tmp",
                                        "C:\\Suite\\Nueva\\Pellamar.exe", s_.Ui()));
  EXPECT_EQ(s_.asked.size(), 2u);
  EXPECT_EQ(ReadBytes(Path("Suite/Nueva/Pellamar.exe")), "viejo");
}

TEST_F(FileOperationTest, ErrorsAnswerFalseWithASpanishMessage) {
  struct Case {
    int func;
    long flags;
    const char* from;
    const char* to;
  } cases[] = {
      {AddsShell::kCopy, 160, "C:\\Cias\\NoHay.xls", "A:"},
      {AddsShell::kCopy, 160, "C:\\Cias\\*.doc", "A:"},
      {AddsShell::kCopy, 160, "C:\\Cias\\Informe.xls", "Q:"},  // drive not mapped
      {AddsShell::kCopy, 160, "C:\\Cias\\Informe.xls", "C:\\Cias\\Informe.xls"},
      {AddsShell::kMove, 0, "", "A:"},
      {9, 0, "C:\\Cias\\Informe.xls", "A:"},
  };
  for (const auto& c : cases) {
    s_.errors.clear();
    EXPECT_FALSE(AddsShell::File_Operacion(c.func, c.flags, c.from, c.to, s_.Ui())) << c.from << " " << c.to;
    ASSERT_EQ(s_.errors.size(), 1u) << c.from;
    EXPECT_EQ(s_.errors[0].rfind("No se puede ", 0), 0u) << s_.errors[0];
  }
  // 0x400: no error window.
  s_.errors.clear();
  EXPECT_FALSE(AddsShell::File_Operacion(AddsShell::kCopy, 0x400, "C:\\NoHay", "A:", s_.Ui()));
  EXPECT_TRUE(s_.errors.empty());
  EXPECT_EQ(ReadBytes(Path("Cias/Informe.xls")), "informe nuevo");
}

TEST_F(FileOperationTest, CancelFromTheProgressLeavesNoHalfFile) {
  Make("grande.bin", std::string(300000, 'g'));
  Make("floppy/grande.bin", "viejo");
  s_.cancelAfter = 1;
  EXPECT_FALSE(AddsShell::File_Operacion(AddsShell::kCopy, 0x10, "C:\\grande.bin", "A:", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("floppy/grande.bin")), "viejo");
  EXPECT_EQ(Count(Path("floppy")), 1u);
}

TEST_F(FileOperationTest, MasksMoveDeleteAndRename) {
  Make("Cias/b.xls", "b");
  Make("Cias/c.txt", "c");
  fs::create_directories(Path("Cias/Sub.xls"));
  Make("Cias/Sub.xls/dentro.txt", "d");
  // A mask into a new folder; files only leaves the folder out.
  EXPECT_TRUE(
      AddsShell::File_Operacion(AddsShell::kCopy, 0x80 | 0x10, "C:\\Cias\\*.XLS", "C:\\Copia", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("Copia/Informe.xls")), "informe nuevo");
  EXPECT_EQ(ReadBytes(Path("Copia/b.xls")), "b");
  EXPECT_EQ(Count(Path("Copia")), 2u);
  // Without files only, folders are copied whole.
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 0x10, "C:\\Cias\\*.xls", "C:\\Copia2", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("Copia2/Sub.xls/dentro.txt")), "d");

  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kMove, 0x10, "C:\\Cias\\c.txt", "C:\\Copia", s_.Ui()));
  EXPECT_FALSE(fs::exists(Path("Cias/c.txt")));
  EXPECT_EQ(ReadBytes(Path("Copia/c.txt")), "c");
  // A move whose target the user keeps leaves the source.
  Make("Cias/b.xls", "b nuevo");
  s_.answers = {FileOperationAnswer::No};
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kMove, 0, "C:\\Cias\\b.xls", "C:\\Copia", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("Cias/b.xls")), "b nuevo");
  EXPECT_EQ(ReadBytes(Path("Copia/b.xls")), "b");

  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kRename, 0, "C:\\Copia\\c.txt", "d.txt", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("Copia/d.txt")), "c");
  EXPECT_FALSE(AddsShell::File_Operacion(AddsShell::kRename, 0, "C:\\Copia\\d.txt", "b.xls", s_.Ui()));
  EXPECT_EQ(ReadBytes(Path("Copia/b.xls")), "b");

  // Delete asks; No keeps the file.
  s_.answers = {FileOperationAnswer::No};
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kDelete, 0, "C:\\Copia\\d.txt", "", s_.Ui()));
  EXPECT_TRUE(fs::exists(Path("Copia/d.txt")));
  EXPECT_EQ(s_.asked.back(), FileOperationQuestion::DeleteItem);
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kDelete, 0x10, "C:\\Copia2", "", s_.Ui()));
  EXPECT_FALSE(fs::exists(Path("Copia2")));
  // With undo allowed it goes to the trash, with its record.
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kDelete, 0x10 | 0x40, "C:\\Copia\\d.txt", "", s_.Ui()));
  EXPECT_FALSE(fs::exists(Path("Copia/d.txt")));
  EXPECT_EQ(ReadBytes(Path("xdg/Trash/files/d.txt")), "c");
  EXPECT_NE(ReadBytes(Path("xdg/Trash/info/d.txt.trashinfo")).find("Path=" + Path("Copia/d.txt")),
            std::string::npos);
}

namespace {

const std::string kIvan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", kPetr = "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80";

// The names in a native folder and their bytes.
std::string Held(const std::string& dir) {
  std::set<std::string> lines;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    lines.insert(e.path().filename().string() + "=" + ReadBytes(e.path().string()));
  std::string out;
  for (const std::string& l : lines) out += l + " ";
  return out;
}

}  // namespace

// A name that Windows-1252 cannot spell is reached by its suite form only
// where that form was kept for it: its "?" spelling is no mask that takes
// another file of the folder, and a delete that finds nothing answers
// false.  With the kept form the very file goes, with or without the trash.
TEST_F(FileOperationTest, ALostSpellingIsNoMaskAndTheKeptFormReachesItsOwnFile) {
  for (const int undo : {0, static_cast<int>(AddsShell::kAllowUndo)}) {
    SCOPED_TRACE(undo ? "to the trash" : "deleted");
    fs::remove_all(Path("Cias"));
    fs::remove_all(Path("xdg"));
    Make("Cias/" + kIvan + ".txt", "ivan");
    Make("Cias/abcd.txt", "abcd");
    s_.errors.clear();
    EXPECT_FALSE(
        AddsShell::File_Operacion(AddsShell::kDelete, 0x10 | undo, "C:\\Cias\\????.txt", "", s_.Ui()));
    EXPECT_EQ(Held(Path("Cias")), "abcd.txt=abcd " + kIvan + ".txt=ivan ");
    EXPECT_EQ(s_.errors.size(), 1u);
    const std::string kept = ospath::SuiteForm(Path("Cias/" + kIvan + ".txt"));
    EXPECT_EQ(kept, ospath::SuiteText(Path("Cias")) + "\\????.txt");
    EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kDelete, 0x10 | undo, kept, "", s_.Ui()));
    EXPECT_EQ(Held(Path("Cias")), "abcd.txt=abcd ");
    if (undo) {
      EXPECT_EQ(Held(Path("xdg/Trash/files")), kIvan + ".txt=ivan ");
    }
  }
  // Renamed through its kept form (in a folder of its own: a form two
  // paths give keeps the first), and no other name is given the lost
  // spelling of one beside it.
  Make("Nombres/" + kPetr + ".txt", "petr");
  const std::string kept = ospath::SuiteForm(Path("Nombres/" + kPetr + ".txt"));
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kRename, 0x10, kept, "Petr.txt", s_.Ui()));
  Make("Nombres/" + kIvan + ".txt", "ivan");
  s_.errors.clear();
  EXPECT_FALSE(
      AddsShell::File_Operacion(AddsShell::kRename, 0x10, "C:\\Nombres\\Petr.txt", "????.txt", s_.Ui()));
  ASSERT_EQ(s_.errors.size(), 1u);
  EXPECT_NE(s_.errors[0].find("ya existe"), std::string::npos) << s_.errors[0];
  EXPECT_EQ(Held(Path("Nombres")), "Petr.txt=petr " + kIvan + ".txt=ivan ");
}

// A mask or a folder is taken by the names on disk that its listing gave:
// every mode acts on each file under its own name, whatever Windows-1252
// makes of it, and a folder is copied or moved whole, to this file system
// and to another one.
TEST_F(FileOperationTest, MasksAndFoldersActOnTheNamesTheyListed) {
  const std::string three = "plain.tmp=plain " + kIvan + ".tmp=ivan " + kPetr + ".tmp=petr ";
  const auto makeTmp = [&] {
    fs::remove_all(Path("Tmp"));
    for (const auto& [name, text] :
         {std::pair{kIvan, "ivan"}, {kPetr, "petr"}, {std::string("plain"), "plain"}})
      Make("Tmp/" + name + ".tmp", text);
    Make("Tmp/keep.txt", "keep");
  };
  for (const int undo : {0, static_cast<int>(AddsShell::kAllowUndo)}) {
    SCOPED_TRACE(undo ? "to the trash" : "deleted");
    makeTmp();
    fs::remove_all(Path("xdg"));
    EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kDelete, 0x10 | undo, "C:\\Tmp\\*.tmp", "", s_.Ui()));
    EXPECT_EQ(Held(Path("Tmp")), "keep.txt=keep ");
    if (undo) {
      EXPECT_EQ(Held(Path("xdg/Trash/files")), three);
    }
  }
  makeTmp();
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 0x10, "C:\\Tmp\\*.tmp", "C:\\Copia", s_.Ui()));
  EXPECT_EQ(Held(Path("Copia")), three);
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kMove, 0x10, "C:\\Tmp\\*.TMP", "C:\\Movida", s_.Ui()));
  EXPECT_EQ(Held(Path("Movida")), three);
  EXPECT_EQ(Held(Path("Tmp")), "keep.txt=keep ");

  // A folder holding such names, and one of them as a folder.
  Make("Carpeta/" + kIvan + ".txt", "ivan");
  Make("Carpeta/" + kPetr + ".txt", "petr");
  Make("Carpeta/" + kIvan + "/dentro.txt", "dentro");
  const std::string whole = kIvan + ".txt=ivan " + kIvan + "= " + kPetr + ".txt=petr ";
  fs::create_directories(Path("Destino"));
  fs::create_directories(Path("Otra"));
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 0x10, "C:\\Carpeta", "C:\\Destino", s_.Ui()));
  EXPECT_EQ(Held(Path("Destino/Carpeta")), whole);
  EXPECT_EQ(ReadBytes(Path("Destino/Carpeta/" + kIvan + "/dentro.txt")), "dentro");
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kMove, 0x10, "C:\\Destino\\Carpeta", "C:\\Otra", s_.Ui()));
  EXPECT_EQ(Held(Path("Otra/Carpeta")), whole);
  EXPECT_FALSE(fs::exists(Path("Destino/Carpeta")));
  // To another file system the move copies and then deletes the folder.
  struct stat a {
  }, b{};
  if (::stat("/dev/shm", &b) != 0 || ::stat(dir_.c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system here";
  char tmpl[] = "/dev/shm/ostrevo-operation-XXXXXX";
  const std::string other = ::mkdtemp(tmpl);
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kMove, 0x10, "C:\\Otra\\Carpeta", other, s_.Ui()));
  EXPECT_EQ(Held(other + "/Carpeta"), whole);
  EXPECT_EQ(ReadBytes(other + "/Carpeta/" + kIvan + "/dentro.txt"), "dentro");
  EXPECT_FALSE(fs::exists(Path("Otra/Carpeta")));
  fs::remove_all(other);
}

// A move that copies a folder (onto one that is there, or to another file
// system) deletes of its source only what it copied: a file that another
// program writes into that folder meanwhile stays, with the folder and a
// message, and the content of a folder that a link inside it names stays
// too (the link itself goes, as the folder it named was copied).
TEST_F(FileOperationTest, AMoveByCopyDeletesOnlyWhatItCopied) {
  Make("Mover/a.txt", "a");
  Make("Mover/b.txt", "b");
  Make("Fuera/dentro.txt", "dentro");
  fs::create_symlink("../Fuera", Path("Mover/enlace"));
  fs::create_directories(Path("Destino/Mover"));
  FileOperationUi ui = s_.Ui();
  bool wrote = false;
  ui.progress = [&](const FileOperationProgress& p) {
    if (!wrote && p.target.size() > 5 && p.target.compare(p.target.size() - 5, 5, "b.txt") == 0) {
      Make("Mover/nuevo.txt", "nuevo");
      wrote = true;
    }
    return true;
  };
  EXPECT_FALSE(AddsShell::File_Operacion(AddsShell::kMove, 0x10, "C:\\Mover", "C:\\Destino", ui));
  EXPECT_TRUE(wrote);
  ASSERT_EQ(s_.errors.size(), 1u);
  EXPECT_EQ(s_.errors[0], "No se puede mover C:\\Mover: se ha copiado, pero no se puede eliminar el origen.");
  EXPECT_EQ(Held(Path("Destino/Mover")), "a.txt=a b.txt=b enlace= ");
  EXPECT_EQ(ReadBytes(Path("Destino/Mover/enlace/dentro.txt")), "dentro");
  EXPECT_EQ(Held(Path("Mover")), "nuevo.txt=nuevo ");
  EXPECT_EQ(Held(Path("Fuera")), "dentro.txt=dentro ");
}

// A FIFO or a device inside a folder being copied is refused at once, not
// waited on, and the copy answers false; the folder stays as it was.
TEST_F(FileOperationTest, AFolderCopyRefusesAFifoOrADeviceAtOnce) {
  for (const bool device : {false, true}) {
    SCOPED_TRACE(device ? "device" : "FIFO");
    fs::remove_all(Path("Carpeta"));
    fs::remove_all(Path("Destino"));
    Make("Carpeta/a.txt", "a");
    const std::string odd = Path("Carpeta/z");
    if (device) {
      if (::mknod(odd.c_str(), S_IFCHR | 0644, ::makedev(1, 3)) != 0) fs::create_symlink("/dev/null", odd);
    } else {
      ASSERT_EQ(::mkfifo(odd.c_str(), 0644), 0);
    }
    testing_support::ChildRun how;
    how.limit = std::chrono::seconds(20);
    const auto said = testing_support::RunInChild(
        [&] {
          return std::string(
              AddsShell::File_Operacion(AddsShell::kCopy, 0x10 | 0x400, "C:\\Carpeta", "C:\\Destino")
                  ? "copied"
                  : "refused");
        },
        how);
    EXPECT_EQ(said.value_or("never ended"), "refused");
    EXPECT_EQ(ReadBytes(Path("Carpeta/a.txt")), "a");
    EXPECT_TRUE(fs::exists(fs::symlink_status(odd)));
  }
}

// A folder being copied that holds a folder its user may not list is no
// copy: the operation answers false and says why, instead of making that
// folder empty at the target and answering true.  Run as another user,
// since root lists every folder.
TEST_F(FileOperationTest, AFolderThatCannotBeListedIsNoCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user is needed";
  fs::permissions(dir_, static_cast<fs::perms>(0755));
  Make("Carpeta/a.txt", "a");
  Make("Carpeta/Cerrada/b.txt", "b");
  ::chmod(Path("Carpeta").c_str(), 0755);
  ::chmod(Path("Carpeta/Cerrada").c_str(), 0700);
  fs::create_directories(Path("Destino"));
  ::chown(Path("Destino").c_str(), testing_support::kOtherUser, testing_support::kOtherGroup);
  testing_support::ChildRun how;
  how.limit = std::chrono::seconds(20);
  how.asOtherUser = true;
  const auto said = testing_support::RunInChild(
      [&] {
        std::string errors;
        FileOperationUi ui;
        ui.error = [&](const std::string& m) { errors += m; };
        const bool copied =
            AddsShell::File_Operacion(AddsShell::kCopy, 0x10, "C:\\Carpeta", "C:\\Destino", ui);
        return std::string(copied ? "copied " : "refused ") +
               (errors.empty() ? "silently" : "with a message");
      },
      how);
  EXPECT_EQ(said.value_or("never ended"), "refused with a message");
  EXPECT_EQ(ReadBytes(Path("Carpeta/Cerrada/b.txt")), "b");
}
