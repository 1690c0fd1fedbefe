// The configuration editor's INI access: profile services and value cache.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/win1252.h"
#include "core/ini/adds_ini.h"
#include "core/ini/ini_profile.h"
#include "test_support/file_bytes.h"
#include "test_support/file_events.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

// Exercises the INI calls of AddsIni with the program kind set to Tessardo, together with the
// iniprofile functions that read and write single keys. Each test writes files into a temporary
// folder, acts on them and compares answers or whole file contents byte for byte. Rewriting a file
// behind the object's back is how a test tells a cached answer from a fresh read. The program kind
// is static, shared by all instances, so it is set before a test body builds its AddsIni and put
// back afterwards.
class EditorIniTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    AddsIni::SetProgramKind(AddsIni::ProgramKind::Tessardo);
    ini_ = Path("Travesol.ini");
  }
  void TearDown() override {
    AddsIni::SetProgramKind(AddsIni::ProgramKind::Standard);
    TempDirTest::TearDown();
  }
  std::string ini_;
};

TEST_F(EditorIniTest, ValueReadOnceIsAnsweredFromTheCacheUntilTheFileIsChosenAgain) {
  WriteBytes(ini_, "[Operador]\r\nMultiples Destinos=SI\r\n");
  AddsIni a;
  a.INI_SetFileName(ini_);
  EXPECT_EQ(a.INI_GetString("Operador", "Multiples Destinos", "NO"), "SI");
  WriteBytes(ini_, "[Operador]\r\nMultiples Destinos=NO\r\n");  // another program changes it
  // The default "x" and the file's new NO would both show a cache miss. The changed case also
  // proves that lookups ignore it, and the count of 1 below that no second entry was made.
  EXPECT_EQ(a.INI_GetString("operador", "MULTIPLES DESTINOS", "x"), "SI");
  EXPECT_EQ(a.INI_BufferCount(), 1u);
  // A write goes to the file at once and leaves the cache alone.
  EXPECT_NE(a.INI_PutString("Operador", "Multiples Destinos", "SI"), 0);
  EXPECT_EQ(ReadBytes(ini_), "[Operador]\r\nMultiples Destinos=SI\r\n");
  // The file goes back to NO so that the cached SI and a fresh read give different answers after
  // the file is chosen again.
  WriteBytes(ini_, "[Operador]\r\nMultiples Destinos=NO\r\n");
  a.INI_SetFileName(ini_);  // the same name empties the cache
  EXPECT_EQ(a.INI_BufferCount(), 0u);
  EXPECT_EQ(a.INI_GetString("Operador", "Multiples Destinos", "x"), "NO");
}

TEST_F(EditorIniTest, DefaultsAreCachedButEmptyValuesAreReadEveryTime) {
  WriteBytes(ini_, "[General]\r\nVacio=\r\nColor =  Rojo  \r\nLargo=" + std::string(600, 'x') + "\r\n");
  AddsIni a;
  EXPECT_EQ(a.INI_GetString("General", "Color", "  def  "), "def");  // no file yet: nothing cached
  EXPECT_EQ(a.INI_BufferCount(), 0u);
  a.INI_SetFileName(ini_);
  EXPECT_EQ(a.INI_GetString("General", "Falta", "60"), "60");
  // The first caller's default sticks: 60 was cached for the missing key, so the 90 given here is
  // ignored.
  EXPECT_EQ(a.INI_GetString("General", "Falta", "90"), "60");
  // INI_BufferFind answers an empty string for a name it lacks, so a cached empty value looks like
  // a miss and each of the three reads adds another entry.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.INI_GetString("General", "Vacio", ""), "");
  EXPECT_EQ(a.INI_BufferCount(), 4u);  // one for the default, three for the empty value
  // Asked twice on purpose: the first answer comes from the file and the second from the cache,
  // and both must have lost the blanks around Rojo.
  EXPECT_EQ(a.INI_GetString("General", "Color", ""), "Rojo");
  EXPECT_EQ(a.INI_GetString("General", "Color", ""), "Rojo");
  EXPECT_EQ(a.INI_GetString("General", "Largo", ""), std::string(600, 'x'));
  EXPECT_EQ(a.INI_GetString("General", "Falta2", " \tpad\t "), "\tpad\t");  // trimmed, TABs kept
}

TEST_F(EditorIniTest, CacheNamesCompareOnTheirFirstFortyCharacters) {
  // The two names agree in 40 characters apart from case and differ only at the 41st. Each has its
  // own section in the file, so an answer read straight from there for longB would be "dos".
  const std::string longA = std::string(40, 'S') + "A";
  const std::string longB = std::string(40, 's') + "B";
  WriteBytes(ini_, "[" + longA + "]\r\nk=uno\r\n[" + longB + "]\r\nk=dos\r\n");
  AddsIni a;
  a.INI_SetFileName(ini_);
  EXPECT_EQ(a.INI_GetString(longA, "k", ""), "uno");
  EXPECT_EQ(a.INI_GetString(longB, "k", ""), "uno");  // shares the first one's entry
  EXPECT_EQ(a.INI_BufferFind(W("sección"), "k"), "");
  std::string v;
  // The section does not exist, so the default "d" is what gets cached. The next lookup finds it
  // only if the accented letter is matched without regard to case too.
  a.INI_BufferRead(W("Sección"), "k", "d", v);
  EXPECT_EQ(a.INI_BufferFind(W("SECCIÓN"), "K"), "d");
  // The explicit length 5 carries the NUL into the string; built from the literal alone it would
  // already end at "ab".
  EXPECT_EQ(AddsIni::INI_TrimNull(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(AddsIni::INI_TrimNull("abc"), "abc");
}

TEST_F(EditorIniTest, SwitchingFilesAndBlankNames) {
  WriteBytes(Path("a.ini"), "[S]\r\nk=a\r\n");
  WriteBytes(Path("b.ini"), "[S]\r\nk=b\r\n");
  AddsIni a;
  a.INI_SetLastFileName();  // nothing before: nothing happens
  a.INI_SetFileName(Path("a.ini"));
  a.INI_SetFileName(Path("b.ini"));
  // Caches b.ini's value, so the later read answers "a" only if going back to the previous file
  // empties the cache as well.
  a.INI_GetString("S", "k", "");
  a.INI_SetLastFileName();
  EXPECT_EQ(a.INI_FileName, Path("a.ini"));
  EXPECT_EQ(a.INI_GetString("S", "k", ""), "a");
  EXPECT_EQ(a.INI_PutString("S", " ", "v"), 0);
  a.INI_SetFileName("ab");
  EXPECT_EQ(a.INI_PutString("S", "k", "v"), 0);
  EXPECT_FALSE(fs::exists(Path("ab")));
}

TEST_F(EditorIniTest, WriteChangesOnlyTheLineOfItsKey) {
  // Indentation, LF line ends and a missing final line end stay as they are.
  const std::string text = "  ; notas\n[Directorios]\n  Base = C:\\X\\ \n\n[Colores]\nFondo=1";
  // A replaced line is rewritten whole: the caller's spelling BASE stands and the old indentation
  // and blanks go. A new key follows the last non-blank line of its section, ahead of the blank
  // separator. A new section gets a blank line before it, and a line break inside a value becomes
  // "/&&/". Each result ends in a line end, which the starting text lacks.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  } cases[] = {
      {"directorios", "BASE", "D:\\Y\\", "  ; notas\n[Directorios]\nBASE=D:\\Y\\\n\n[Colores]\nFondo=1\n"},
      {"Directorios", "Nueva", "1",
       "  ; notas\n[Directorios]\n  Base = C:\\X\\ \nNueva=1\n\n[Colores]\nFondo=1\n"},
      {"Colores", "Texto", "2",
       "  ; notas\n[Directorios]\n  Base = C:\\X\\ \n\n[Colores]\nFondo=1\nTexto=2\n"},
      {"Mensajes", "Plantilla", "a\r\nb",
       "  ; notas\n[Directorios]\n  Base = C:\\X\\ \n\n[Colores]\nFondo=1\n\n[Mensajes]\nPlantilla=a/&&/b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    WriteBytes(ini_, text);
    EXPECT_TRUE(iniprofile::WriteString(c.section, c.key, c.value, ini_));
    EXPECT_EQ(ReadBytes(ini_), c.expected);
  }
  // A file that does not exist is created with CR LF, while the cases above keep the LF they
  // found.
  EXPECT_TRUE(iniprofile::WriteString("S", "k", "v", Path("nuevo.ini")));
  EXPECT_EQ(ReadBytes(Path("nuevo.ini")), "[S]\r\nk=v\r\n");
  // A key holding "=" would never be found again: refused, the file untouched.
  WriteBytes(ini_, text);
  EXPECT_FALSE(iniprofile::WriteString("Directorios", "a=b", "1", ini_));
  EXPECT_EQ(ReadBytes(ini_), text);
  // The link points to itself, so opening it fails although the name is taken. Treating that as a
  // missing file would put a new file in the link's place.
  fs::create_symlink("loop.ini", Path("loop.ini"));  // exists, cannot be read
  EXPECT_FALSE(iniprofile::WriteString("S", "k", "v", Path("loop.ini")));
  EXPECT_TRUE(fs::is_symlink(Path("loop.ini")));
}

TEST_F(EditorIniTest, ReadRemovesOnePairOfQuotes) {
  // Quotes protect the blanks inside them, double or single alike. The value of m has no closing
  // quote, so its opening one is kept as text.
  WriteBytes(ini_, "[S]\r\nq=\"  dentro \"\r\ns='x'\r\nm=\"solo\r\n");
  std::string v;
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {{"q", "  dentro "}, {"s", "x"}, {"m", "\"solo"}, {"falta", "def"}};
  for (const auto& c : cases) {
    iniprofile::GetString("S", c.key, "def  ", v, ini_);
    EXPECT_EQ(v, c.expected) << c.key;
  }
  EXPECT_EQ(iniprofile::GetString("S", "q", "", v, Path("none.ini")), 0u);
}

TEST_F(EditorIniTest, ListingAndDeletingSectionsWorkOnTheFileText) {
  WriteBytes(ini_, "[General]\r\na=1\r\n[Colores]\r\nb=2\r\n[Fin]\r\nc=3\r\n");
  AddsIni a;
  a.INI_SetFileName(ini_);
  // A TAB follows each name, the last included, so splitting the list on TABs leaves an empty
  // piece at the end.
  EXPECT_EQ(a.INI_ListAppName(), "General\tColores\tFin\t");
  a.INI_GetString("General", "a", "");
  a.INI_DeleteAppName("colores");  // case counts here: nothing to delete
  // The cache is emptied even though no section matched; the read before the call had put one
  // entry there.
  EXPECT_EQ(a.INI_BufferCount(), 0u);
  EXPECT_EQ(ReadBytes(ini_), "[General]\r\na=1\r\n[Colores]\r\nb=2\r\n[Fin]\r\nc=3\r\n");
  a.INI_DeleteAppName("Colores");
  EXPECT_EQ(ReadBytes(ini_), "[General]\r\na=1\r\n[Fin]\r\nc=3\r\n");
  // The last section has no following heading to stop at, so it is removed to the end of the file.
  a.INI_DeleteAppName("Fin");
  EXPECT_EQ(ReadBytes(ini_), "[General]\r\na=1\r\n");
}

TEST_F(EditorIniTest, ReadsShareOneReadOfTheFileAndKeptWritesReachItInOneWrite) {
  const std::string text =
      "  [Operador]\n Multiples Destinos = si \nServicio Inicial 1=Remolque\nNombre Alternativa 1=\n\n"
      "[General]\nLista=" +
      std::string(100000, 'x') + "\n[Colores]\n1=Rojo";
  WriteBytes(ini_, text);
  // Watching starts after the test's own write, so only what AddsIni does is counted.
  FileEvents events(dir_.string());
  // Without a working watch the checks for zero events further down would prove nothing.
  ASSERT_TRUE(events.Watching());
  AddsIni a;
  a.INI_SetFileName(ini_);
  struct Read {
    const char *section, *key, *def, *value;
  } reads[] = {{"Operador", "Multiples Destinos", "", "si"},
               {"Operador", "Servicio Inicial 1", "", "Remolque"},
               {"Operador", "Servicio Inicial 2", "", ""},
               {"Operador", "Nombre Alternativa 1", "", ""},
               {"Colores", "1", "", "Rojo"},
               {"Colores", "2", "", ""},
               {"General", "Falta", "60", "60"},
               {"Mensajes", "Mensaje", "", ""}};
  for (int round = 0; round < 3; ++round)
    for (const Read& r : reads) EXPECT_EQ(a.INI_GetString(r.section, r.key, r.def), r.value) << r.key;
  EXPECT_EQ(a.INI_GetString("General", "Lista", "").size(), 100000u);
  // That is 3 rounds of 8 reads plus the long one, 25 calls for one open. Four of the eight
  // answers are empty and so not served by the value cache, yet asking again does not reopen the
  // file.
  EXPECT_EQ(events.Opens("Travesol.ini"), 1);

  // Kept back, the writes leave the file alone and are read as they will
  // stand; the next write saved at once takes them all along.
  struct Write {
    const char *section, *key, *value;
  } writes[] = {{"Operador", "Multiples Destinos", "SI"},
                {"Operador", "Nombre Alternativa 1", "Taller"},
                {"Operador", "Ruta Alternativa 1", "C:\\T\\"},
                {"Colores", "2", "Azul"},
                {"Mensajes", "Mensaje", "uno\r\ndos"},
                {"Colores", "1", "Rojo"},
                {"General", "Lista", "corta"}};
  events.Reset();
  // The last argument, true, keeps a write back; the non-zero answer then means accepted, not yet
  // saved.
  for (const Write& w : writes) EXPECT_NE(a.INI_PutString(w.section, w.key, w.value, true), 0) << w.key;
  EXPECT_EQ(ReadBytes(ini_), text);
  events.Reset();                                                                // the test's own read
  EXPECT_EQ(a.INI_GetString("Operador", "Nombre Alternativa 1", ""), "Taller");  // empty before: not cached
  EXPECT_EQ(a.INI_GetString("Mensajes", "Mensaje", ""), "uno/&&/dos");
  EXPECT_EQ(events.Opens("Travesol.ini") + events.Replaced("Travesol.ini"), 0);
  // Saves at once and brings the seven kept writes along: eight changes, one open and one
  // replacement of the file.
  EXPECT_NE(a.INI_PutString("General", "Nuevo", "1"), 0);
  EXPECT_EQ(events.Opens("Travesol.ini"), 1);
  EXPECT_EQ(events.Replaced("Travesol.ini"), 1);

  // Byte for byte what one write per key makes of the same file.
  const std::string copy = Path("copia.ini");
  WriteBytes(copy, text);
  // The same order matters here, since new keys are added one after another and their order shows
  // in the bytes.
  for (const Write& w : writes) ASSERT_TRUE(iniprofile::WriteString(w.section, w.key, w.value, copy));
  ASSERT_TRUE(iniprofile::WriteString("General", "Nuevo", "1", copy));
  EXPECT_EQ(ReadBytes(ini_), ReadBytes(copy));

  // A change another program makes is seen by the reads that go to the file.
  WriteBytes(ini_, "[Colores]\r\n3=Verde\r\n");
  EXPECT_EQ(a.INI_GetString("Colores", "3", ""), "Verde");
  EXPECT_EQ(a.INI_GetString("Colores", "1", ""), "Rojo");  // cached
}

TEST_F(EditorIniTest, KeptWritesAreSavedAtTheNextChoiceOfAFileAndAtTheEnd) {
  WriteBytes(ini_, "[S]\r\na=1\r\n");
  {
    AddsIni a;
    a.INI_SetFileName(ini_);
    EXPECT_NE(a.INI_PutString("S", "b", "2", true), 0);
    // Choosing another file first saves the kept write into the old one, or it would be lost or
    // land in otro.ini.
    a.INI_SetFileName(Path("otro.ini"));
    EXPECT_EQ(ReadBytes(ini_), "[S]\r\na=1\r\nb=2\r\n");
    EXPECT_NE(a.INI_PutString("T", "c", "3", true), 0);
    EXPECT_FALSE(fs::exists(Path("otro.ini")));
  }
  // The inner block has ended, and destroying the object saved what was still kept, creating the
  // file.
  EXPECT_EQ(ReadBytes(Path("otro.ini")), "[T]\r\nc=3\r\n");
  // A file that cannot be read takes no kept write, and the save says so.
  fs::create_symlink("loop.ini", Path("loop.ini"));
  AddsIni b;
  b.INI_SetFileName(Path("loop.ini"));
  EXPECT_NE(b.INI_PutString("S", "k", "v", true), 0);
  // This write must take the kept k along. The unreadable file defeats both, and only now does the
  // caller learn that the earlier accepted write was not stored.
  EXPECT_EQ(b.INI_PutString("S", "k2", "v"), 0);
  EXPECT_TRUE(fs::is_symlink(Path("loop.ini")));
}
