/*
 * Drives AddsIni through real files in a scratch folder and compares the bytes left on disk. Each
 * test names a current file, which loads it into the instance's buffer, then reads and writes keys
 * there and checks when the buffer reaches the disk. A plain write saves at once, while one kept
 * back waits for a switch of file or the end of the instance or program. The engine kind is shared
 * by the whole program, so the fixture puts it back after each test.
 */
#include "core/ini/adds_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

class AddsIniTest : public TempDirTest {
 protected:
  // The kind is static: left at an older engine, it would change what the tests run later in the
  // same process read and write.
  void TearDown() override {
    AddsIni::SetProgramKind(AddsIni::ProgramKind::Standard);
    TempDirTest::TearDown();
  }
};

TEST_F(AddsIniTest, NamesShorterThanThreeCharactersAreNoFile) {
  Chdir();
  AddsIni a;
  a.INI_SetFileName("ab");
  EXPECT_EQ(a.INI_FileName, "");
  EXPECT_EQ(a.INI_GetString("S", "k", " de\tf "), " def ");  // as given, TABs removed
  EXPECT_EQ(a.INI_PutString("S", "k", "v"), 0);
  EXPECT_EQ(a.INI_GetString("S", "k", "x"), "v");  // in the buffer, never saved
  a.INI_SetFileName("");
  EXPECT_EQ(a.INI_GetString("S", "k", "  d\te  "), "d\te");  // no file: trimmed, TAB kept
  a.INI_PutString("S", "k", "v");
  // The relative name "ab" would have landed in the working folder, so the scratch folder must
  // still be empty.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(AddsIniTest, ReadsTrimAndDropTabsAndBlankNamesWriteNothing) {
  WriteBytes(Path("a.ini"), "[General]\r\nNombre =  a\tb  \r\n");
  AddsIni a;
  a.INI_SetFileName(Path("a.ini"));
  EXPECT_EQ(a.INI_FileName, Path("a.ini"));
  EXPECT_EQ(a.INI_GetString("general", "NOMBRE", "x"), "ab");
  // The default loses its TAB but keeps its trailing space, whereas a value found in the file is
  // trimmed as well.
  EXPECT_EQ(a.INI_GetString("General", "Falta", "\tdef "), "def ");
  a.INI_PutString("  ", "k", "v");
  a.INI_PutString("General", "  ", "v");
  EXPECT_EQ(ReadBytes(Path("a.ini")), "[General]\r\nNombre =  a\tb  \r\n");
}

TEST_F(AddsIniTest, WriteToAMissingFileCreatesIt) {
  AddsIni a;
  a.INI_SetFileName(Path("nuevo.ini"));
  EXPECT_FALSE(fs::exists(Path("nuevo.ini")));
  a.INI_PutString("General", "Nombre", " Ana ");
  // A missing file loads as one empty line and the new section goes after it, hence the leading
  // blank line.
  EXPECT_EQ(ReadBytes(Path("nuevo.ini")), "\r\n[General]\r\nNombre=Ana\r\n");
}

TEST_F(AddsIniTest, ChangesKeptBackAreSavedBySwitchOrEnd) {
  WriteBytes(Path("a.ini"), "[S]\r\nk=1\r\n");
  {
    AddsIni a;
    a.INI_SetFileName(Path("a.ini"));
    a.INI_PutString("S", "k", "2", true);
    EXPECT_EQ(ReadBytes(Path("a.ini")), "[S]\r\nk=1\r\n");
    a.INI_SetFileName(Path("b.ini"));  // switching saves A first
    EXPECT_EQ(ReadBytes(Path("a.ini")), "[S]\r\nk=2\r\n");
    a.INI_PutString("S", "k", "3", true);
    a.INI_PutString("S", "j", "4", true);
    EXPECT_FALSE(fs::exists(Path("b.ini")));
  }  // the instance ends: its kept-back changes are saved, not lost
  EXPECT_EQ(ReadBytes(Path("b.ini")), "\r\n[S]\r\nk=3\r\nj=4\r\n");
}

TEST_F(AddsIniTest, ChangesKeptBackOnTheSharedInstanceAreSavedAtProgramExit) {
  WriteBytes(Path("a.ini"), "[S]\r\nk=1\r\n");
  // The exit has to be a real one, so it happens in a child process and the test runner lives on.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    AddsCore& shared = AddsCore::Shared();  // never destroyed
    shared.INI_SetFileName(Path("a.ini"));
    shared.INI_PutString("S", "k", "2", true);
    // std::exit runs the exit handlers, which _exit would skip; the shared instance has no
    // destructor run to save it.
    std::exit(0);
  }
  // The child must have ended before its file is read.
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(ReadBytes(Path("a.ini")), "[S]\r\nk=2\r\n");
}

TEST_F(AddsIniTest, PreviousFileIsOneStepBack) {
  for (const char* n : {"a.ini", "b.ini", "c.ini"})
    WriteBytes(Path(n), std::string("[S]\r\nk=") + n + "\r\n");
  AddsIni a;
  a.INI_SetFileName(Path("a.ini"));
  a.INI_SetLastFileName();  // no previous yet: the buffer is only emptied
  EXPECT_EQ(a.INI_FileName, Path("a.ini"));
  EXPECT_EQ(a.INI_GetString("S", "k", "def"), "def");
  a.INI_PutString("S", "k", "nunca");  // belongs to no file
  EXPECT_EQ(ReadBytes(Path("a.ini")), "[S]\r\nk=a.ini\r\n");
  a.INI_SetFileName(Path("b.ini"));
  a.INI_SetFileName(Path("c.ini"));
  a.INI_SetLastFileName();
  EXPECT_EQ(a.INI_GetString("S", "k", "def"), "b.ini");
  // From c.ini the first step went to b.ini; a second step stays there, going neither on to a.ini
  // nor back to c.ini.
  a.INI_SetLastFileName();
  EXPECT_EQ(a.INI_GetString("S", "k", "def"), "b.ini");
  a.INI_PurgeBuffer();
  EXPECT_EQ(a.INI_GetString("S", "k", "def"), "def");
  EXPECT_EQ(a.INI_FileName, Path("b.ini"));
}

TEST_F(AddsIniTest, InstancesKeepTheirOwnCurrentFile) {
  WriteBytes(Path("a.ini"), "[S]\r\nk=a\r\n");
  WriteBytes(Path("b.ini"), "[S]\r\nk=b\r\n");
  AddsIni one, two;
  one.INI_SetFileName(Path("a.ini"));
  two.INI_SetFileName(Path("b.ini"));
  EXPECT_EQ(one.INI_GetString("S", "k", ""), "a");
  EXPECT_EQ(two.INI_GetString("S", "k", ""), "b");
}

TEST_F(AddsIniTest, ListingAndDeletingSections) {
  WriteBytes(Path("a.ini"), "[General]\r\nk=1\r\n[Directorios]\r\nd=1\r\n");
  AddsIni a;
  a.INI_SetFileName(Path("a.ini"));
  EXPECT_EQ(a.INI_ListAppName(), "general\tdirectorios\t");
  EXPECT_TRUE(a.INI_DeleteAppName("Directorios"));
  // Deleting a section that is not there also reports success.
  EXPECT_TRUE(a.INI_DeleteAppName("Nada"));
  EXPECT_EQ(a.INI_ListAppName(), "general\t");
  a.INI_SetFileName(Path("b.ini"));  // a deletion alone is not saved
  EXPECT_EQ(ReadBytes(Path("a.ini")), "[General]\r\nk=1\r\n[Directorios]\r\nd=1\r\n");
  // Naming the file again reloads it, so the section deleted above is back and has to be deleted
  // again; this time the key write saves the buffer, deletion included.
  a.INI_SetFileName(Path("a.ini"));
  a.INI_DeleteAppName("Directorios");
  a.INI_PutString("General", "k", "2");
  EXPECT_EQ(ReadBytes(Path("a.ini")), "[General]\r\nk=2\r\n");
  a.INI_SetFileName(Path("vacio.ini"));
  EXPECT_EQ(a.INI_ListAppName(), "");
}

TEST_F(AddsIniTest, CompanyReportProgramsCarryTheOlderEngine) {
  WriteBytes(Path("lf.ini"), "[S]\nk=1\n");
  AddsIni::SetProgramKind(AddsIni::ProgramKind::ToCalvaro);
  AddsIni calvaro;
  calvaro.INI_SetFileName(Path("lf.ini"));
  // This engine ends no line at a lone LF, so the header and the key are one line and no section S
  // is found.
  EXPECT_EQ(calvaro.INI_GetString("S", "k", "def"), "def");  // one line, no section
  calvaro.INI_SetFileName(Path("nuevo.ini"));
  calvaro.INI_PutString("S", " k ", "v");
  // Here a missing file loads as no lines at all, so the header comes first, and the key is
  // trimmed.
  EXPECT_EQ(ReadBytes(Path("nuevo.ini")), "[S]\r\nk=v\r\n");
  AddsIni::SetProgramKind(AddsIni::ProgramKind::ToDunesca);
  AddsIni dunesca;
  dunesca.INI_SetFileName(Path("nuevo.ini"));
  dunesca.INI_PutString("S", " k ", "w");
  // The key is taken as given, so " k " does not match "k" and a second line is added, with its
  // trailing space kept.
  EXPECT_EQ(ReadBytes(Path("nuevo.ini")), "[S]\r\nk=v\r\nk =w\r\n");
}
