#include "core/ini/cls_ini.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string IniFixture(const std::string& name) { return FixturePath("ini/" + name); }

ino_t Inode(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_ino;
}

std::vector<std::string> LinesOf(const clsINI& ini) {
  std::vector<std::string> out;
  for (int n = 1; n <= ini.LineCount(); ++n) out.push_back(ini.Line(n));
  return out;
}

std::string Read(clsINI& ini, const std::string& section, std::string key, const std::string& def = "<def>") {
  return ini.ReadFrom(section, key, def);
}

void Write(clsINI& ini, const std::string& section, std::string key, const std::string& value) {
  ini.WriteTo(section, key, value);
}

}  // namespace

class ClsIniTest : public TempDirTest {
 protected:
  // Copies a fixture into the scratch folder (saves must not touch the tree).
  std::string Copy(const std::string& name) {
    fs::copy_file(IniFixture(name), Path(name));
    return Path(name);
  }
};

TEST_F(ClsIniTest, LineEndsOfEveryKindLoadAsTheSameLines) {
  const std::vector<std::string> expected = {"[General]", W("Nombre = Grúas Norte"), "Pais=ES",
                                             "",          "[Directorios]",           "Base=C:\\Ostrevo\\"};
  for (const char* name : {"crlf.ini", "cr.ini", "lf.ini"}) {
    SCOPED_TRACE(name);
    clsINI ini;
    ini.ReadIniFile(IniFixture(name));
    EXPECT_EQ(LinesOf(ini), expected);
    ASSERT_EQ(ini.SectionCount(), 2);
    EXPECT_EQ(ini.SectionName(1), "[General]");
    EXPECT_EQ(ini.SectionStart(1), 1);
    EXPECT_EQ(ini.SectionLines(1), 3);  // the blank line belongs to it
    EXPECT_EQ(ini.SectionStart(2), 5);
    EXPECT_EQ(ini.SectionLines(2), 1);
    EXPECT_EQ(Read(ini, "GENERAL", "  nombre "), W("Grúas Norte"));
    EXPECT_FALSE(ini.Changed());
  }
}

TEST_F(ClsIniTest, SavedFileIsCrLfWhateverTheLoadedLineEnds) {
  for (const char* name : {"cr.ini", "lf.ini"}) {
    SCOPED_TRACE(name);
    std::string path = Copy(name);
    clsINI ini;
    ini.ReadIniFile(path);
    Write(ini, "General", "Pais", "PT");
    ini.WriteIniFile();
    EXPECT_EQ(ReadBytes(path), W("[General]\r\nNombre = Grúas Norte\r\nPais=PT\r\n\r\n[Directorios]\r\n"
                                 "Base=C:\\Ostrevo\\\r\n"));
    EXPECT_FALSE(ini.Changed());
  }
}

TEST_F(ClsIniTest, LoneLfInCrLfFileStaysInsideItsLine) {
  clsINI ini;
  ini.ReadIniFile(IniFixture("mixed.ini"));
  EXPECT_EQ(LinesOf(ini), (std::vector<std::string>{"[General]", "Nota=uno\ndos", "Pais=ES"}));
  EXPECT_EQ(Read(ini, "General", "Nota"), "uno\ndos");
}

TEST_F(ClsIniTest, MissingFileLoadsAsOneEmptyLineAndAWriteCreatesIt) {
  clsINI ini;
  ini.ReadIniFile(Path("nuevo.ini"));
  EXPECT_EQ(LinesOf(ini), std::vector<std::string>{""});
  EXPECT_EQ(ini.SectionCount(), 0);
  EXPECT_EQ(ini.LastError(), "");
  ini.WriteIniFile();  // unchanged: nothing is created
  EXPECT_FALSE(fs::exists(Path("nuevo.ini")));
  Write(ini, "General", "Nombre", "x");
  Write(ini, "Otra", "k", "v");
  ini.WriteIniFile();
  EXPECT_EQ(ReadBytes(Path("nuevo.ini")), "\r\n[General]\r\nNombre=x\r\n\r\n[Otra]\r\nk=v\r\n");
}

TEST_F(ClsIniTest, LinesBeforeTheFirstSectionAreKeptButHoldNoKeys) {
  std::string path = Copy("preamble.ini");
  clsINI ini;
  ini.ReadIniFile(path);
  EXPECT_EQ(ini.SectionStart(1), 3);
  EXPECT_EQ(Read(ini, "", "suelto"), "<def>");
  Write(ini, "General", "Pais", "FR");
  ini.WriteIniFile();
  EXPECT_EQ(ReadBytes(path), W("; Configuración\r\nsuelto=1\r\n[General]\r\nPais=FR\r\n"));
}

TEST_F(ClsIniTest, NewKeyGoesBeforeABlankLineClosingItsSection) {
  std::string path = Copy("blanks.ini");
  clsINI ini;
  ini.ReadIniFile(path);
  Write(ini, "Uno", "nueva", "1");   // before the one blank line
  Write(ini, "Dos", "nueva", "2");   // between the two blank lines
  Write(ini, "Tres", "nueva", "3");  // the last section ends with no blank line
  EXPECT_EQ(ini.SectionStart(2), 5);
  EXPECT_EQ(ini.SectionStart(3), 10);
  EXPECT_EQ(ini.SectionLines(3), 2);
  ini.WriteIniFile();
  EXPECT_EQ(ReadBytes(path),
            "[Uno]\r\na=1\r\nnueva=1\r\n\r\n[Dos]\r\nb=2\r\n\r\nnueva=2\r\n\r\n[Tres]\r\nc=3\r\nnueva=3\r\n");
  // The index is still right after the shifts.
  EXPECT_EQ(Read(ini, "dos", "NUEVA"), "2");
  EXPECT_EQ(Read(ini, "tres", "c"), "3");
}

TEST_F(ClsIniTest, KeyWrittenWithItsStoredValueSavesNothing) {
  std::string path = Copy("crlf.ini");
  const std::string before = ReadBytes(path);
  const ino_t inode = Inode(path);
  clsINI ini;
  ini.ReadIniFile(path);
  Write(ini, "General", "Pais", "ES");
  Write(ini, "General", " Pais ", "  ES ");  // trimmed to the same line
  EXPECT_FALSE(ini.Changed());
  ini.WriteIniFile();
  EXPECT_EQ(Inode(path), inode);
  EXPECT_EQ(ReadBytes(path), before);
  // Another spelling of the key is another line: rewritten in the caller's form.
  Write(ini, "General", "PAIS", "ES");
  EXPECT_TRUE(ini.Changed());
  // "Nombre = x" with spaces round "=" is not the line "Nombre=x".
  Write(ini, "General", "Nombre", W("Grúas Norte"));
  ini.WriteIniFile();
  EXPECT_EQ(ReadBytes(path), W("[General]\r\nNombre=Grúas Norte\r\nPAIS=ES\r\n\r\n[Directorios]\r\n"
                               "Base=C:\\Ostrevo\\\r\n"));
}

// A key holding "=" could never be found again (the key of a line ends at
// its first "="), so every write would add a line: each engine refuses it.
TEST_F(ClsIniTest, KeyHoldingAnEqualsSignIsRefused) {
  for (clsINI::Form form : {clsINI::Form::Current, clsINI::Form::Older, clsINI::Form::OlderKeysAsGiven}) {
    SCOPED_TRACE(static_cast<int>(form));
    fs::remove(Path("eq.ini"));
    WriteBytes(Path("eq.ini"), "[General]\r\nk=1\r\n");
    clsINI ini(form);
    ini.ReadIniFile(Path("eq.ini"));
    for (const char* key : {"a=b", "=", "Perfil x=y - 3", " a = b "}) {
      std::string k = key;
      EXPECT_FALSE(ini.WriteTo("General", k, "v")) << key;
      EXPECT_FALSE(ini.WriteTo("Nueva", k, "v")) << key;
      EXPECT_NE(ini.LastError().find("Item Key = "), std::string::npos);
    }
    EXPECT_FALSE(ini.Changed());
    ini.WriteIniFile();
    EXPECT_EQ(ReadBytes(Path("eq.ini")), "[General]\r\nk=1\r\n");
    std::string k = "k";
    EXPECT_TRUE(ini.WriteTo("General", k, "a=b"));  // a value may hold "="
    EXPECT_EQ(Read(ini, "General", "k"), "a=b");
  }
}

TEST_F(ClsIniTest, AccentedSectionAndKeyNamesMatchWithoutRegardToCase) {
  std::string path = Copy("accents.ini");
  clsINI ini;
  ini.ReadIniFile(path);
  EXPECT_EQ(Read(ini, W("CONFIGURACIÓN"), W("AÑO")), "2026");
  EXPECT_EQ(Read(ini, W("configuración"), W("ñandú")), W("sí"));
  EXPECT_EQ(Read(ini, "CONFIGURACION", W("Año")), "<def>");  // an accent is not dropped
  Write(ini, W("CONFIGURACIÓN"), W("ÑANDÚ"), "no");
  Write(ini, W("Sección"), W("Índice"), "1");
  ini.WriteIniFile();
  EXPECT_EQ(ReadBytes(path), W("[Configuración]\r\nAño=2026\r\nÑANDÚ=no\r\n\r\n[Sección]\r\nÍndice=1\r\n"));
  EXPECT_EQ(ini.ListSections(), W("configuración\tsección\t"));
}

TEST_F(ClsIniTest, ReadAndWriteRulesOfTheDialect) {
  clsINI ini;
  WriteBytes(
      Path("d.ini"),
      "[General]\r\n nombre = Ana \r\nk=a=b\r\n=x\r\nsin igual\r\nk=segunda\r\n[general]\r\nOtra=1\r\n[ Sp "
      "]\r\n"
      "s=1\r\n[]\r\nvacio=si\r\n");
  ini.ReadIniFile(Path("d.ini"));
  std::string key = "  Nombre  ";
  EXPECT_EQ(ini.ReadFrom("General", key, "x"), "Ana");
  EXPECT_EQ(key, "Nombre");  // trimmed in the caller's variable
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"[General]", "k", "a=b"},  // further "=" belong to the value; first of two lines wins
      {"General", "", "x"},       // "=x" is a key line with an empty key
      {"General", "sin igual", "<def>"},
      {"general", "Otra", "<def>"},  // a later section of the same name is unreachable
      {" Sp ", "s", "<def>"},        // inner spaces of the header belong to the name
      {"[ Sp ]", "s", "1"},
      {" [ Sp ]", "s", "<def>"},  // outer spaces round the brackets: a name no file holds
      {"", "vacio", "si"},        // an empty name is the header "[]"
      {"Nada", "k", "<def>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Read(ini, c.section, c.key), c.expected);
  }
  std::string def = "  con espacios  ";
  EXPECT_EQ(Read(ini, "General", "falta", def), def);  // the default exactly as given
  EXPECT_EQ(ini.ListSections(), "general\tgeneral\t sp \t\t");
  EXPECT_EQ(ini.ListKeys("General"), "nombre \tk\t\tk\t");
}

TEST_F(ClsIniTest, VeryLongLinesAndSectionsLoadWhole) {
  // 40,000 characters in one line and 40,000 lines in one section: both beyond
  // 16-bit counters, and both must load rather than leave an empty buffer.
  std::string big(40000, 'x');
  std::string text = "[Largo]\r\nvalor=" + big + "\r\n";
  for (int i = 0; i < 40000; ++i) {
    const std::string n = std::to_string(i);
    text += 'k';
    text += n;
    text += '=';
    text += n;
    text += "\r\n";
  }
  text += "[Fin]\r\nultimo=si\r\n";
  WriteBytes(Path("big.ini"), text);
  clsINI ini;
  ini.ReadIniFile(Path("big.ini"));
  EXPECT_EQ(ini.LineCount(), 40004);
  EXPECT_EQ(ini.SectionLines(1), 40001);
  EXPECT_EQ(Read(ini, "Largo", "valor"), big);
  EXPECT_EQ(Read(ini, "Largo", "k39999"), "39999");
  EXPECT_EQ(Read(ini, "Fin", "ultimo"), "si");
  Write(ini, "Largo", "nueva", "1");
  EXPECT_EQ(ini.SectionStart(2), 40004);
  EXPECT_EQ(Read(ini, "Fin", "ultimo"), "si");
}

TEST_F(ClsIniTest, ValueHoldingLineBreaksStaysOneLine) {
  clsINI ini;
  ini.ReadIniFile(Path("v.ini"));
  Write(ini, "Mensajes", "Plantilla", "Hola\r\nSegunda=linea\r\n");
  Write(ini, "Mensajes", "Otra", "a\nb");  // a lone LF does not cut a CR LF file
  ini.WriteIniFile();
  EXPECT_EQ(ReadBytes(Path("v.ini")),
            "\r\n[Mensajes]\r\nPlantilla=Hola/&&/Segunda=linea/&&/\r\nOtra=a\nb\r\n");
  clsINI again;
  again.ReadIniFile(Path("v.ini"));
  EXPECT_EQ(again.LineCount(), 4);
  EXPECT_EQ(Read(again, "Mensajes", "Segunda"), "<def>");
  EXPECT_EQ(Read(again, "Mensajes", "Otra"), "a\nb");
}

TEST_F(ClsIniTest, FileThatCouldNotBeReadIsNeverSavedOver) {
  // A symbolic link that points to itself exists but cannot be read, even
  // for root; a save would replace the link with a file of one key.
  fs::create_symlink("loop.ini", Path("loop.ini"));
  clsINI ini;
  ini.ReadIniFile(Path("loop.ini"));
  EXPECT_TRUE(ini.LoadFailed());
  EXPECT_NE(ini.LastError().find("occurred while reading " + Path("loop.ini") + " from disk."),
            std::string::npos);
  EXPECT_EQ(LinesOf(ini), std::vector<std::string>{""});
  Write(ini, "General", "k", "v");
  EXPECT_EQ(Read(ini, "General", "k"), "v");  // kept in memory
  ini.WriteIniFile();
  EXPECT_TRUE(fs::is_symlink(Path("loop.ini")));
  EXPECT_TRUE(ini.Changed());
  EXPECT_NE(ini.LastError().find("occurred while writing"), std::string::npos);
  if (::geteuid() != 0) {
    WriteBytes(Path("locked.ini"), "[General]\r\nk=1\r\n");
    fs::permissions(Path("locked.ini"), fs::perms::none);
    clsINI locked;
    locked.ReadIniFile(Path("locked.ini"));
    Write(locked, "General", "k", "2");
    locked.WriteIniFile();
    fs::permissions(Path("locked.ini"), fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(Path("locked.ini")), "[General]\r\nk=1\r\n");
  }
}

TEST_F(ClsIniTest, FailedSaveKeepsTheBufferChangedForTheNextSave) {
  clsINI ini;
  ini.ReadIniFile(Path("sub/x.ini"));  // its folder does not exist yet
  Write(ini, "S", "k", "v");
  ini.WriteIniFile();
  EXPECT_TRUE(ini.Changed());
  EXPECT_NE(ini.LastError().find("occurred while writing"), std::string::npos);
  fs::create_directory(Path("sub"));
  ini.WriteIniFile();
  EXPECT_FALSE(ini.Changed());
  EXPECT_EQ(ReadBytes(Path("sub/x.ini")), "\r\n[S]\r\nk=v\r\n");
}

// The errno in a failure's text is that of the call that failed.
TEST_F(ClsIniTest, FailureTextsCarryTheFailedCallsErrno) {
  fs::create_directory(Path("carpeta.ini"));
  errno = EINTR;
  clsINI folder;
  folder.ReadIniFile(Path("carpeta.ini"));
  EXPECT_TRUE(folder.LoadFailed());
  EXPECT_EQ(folder.LastError(), "Error " + std::to_string(EISDIR) + " (" + std::strerror(EISDIR) +
                                    ") occurred while reading " + Path("carpeta.ini") + " from disk.");

  clsINI ini;
  ini.ReadIniFile(Path("x.ini"));
  Write(ini, "S", "k", std::string(64, 'v'));
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  struct sigaction ignore {
  }, oldAction{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &oldAction);
  struct rlimit lim = old;
  lim.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &lim);
  ini.WriteIniFile();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &oldAction, nullptr);
  EXPECT_TRUE(ini.Changed());
  EXPECT_EQ(ini.LastError(), "Error " + std::to_string(EFBIG) + " (" + std::strerror(EFBIG) +
                                 ") occurred while writing " + Path("x.ini") + " to disk.");
  EXPECT_FALSE(fs::exists(Path("x.ini")));
}

TEST_F(ClsIniTest, NoFileNameIsNeverSaved) {
  clsINI ini;
  Write(ini, "S", "k", "v");
  EXPECT_TRUE(ini.Changed());
  Chdir();
  ini.WriteIniFile();
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ClsIniTest, DeletingSections) {
  const std::string text = "previo\r\n[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=1\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {"B", {"previo", "[A]", "a=1", "", "[C]", "c=1"}},
      {"[c]", {"previo", "[A]", "a=1", "", "[B]", "b=1", ""}},
      {"Z", {"previo", "[A]", "a=1", "", "[B]", "b=1", "", "[C]", "c=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path("del.ini"), text);
    clsINI ini;
    ini.ReadIniFile(Path("del.ini"));
    std::string name = c.name;
    ini.DeleteSection(name);
    EXPECT_EQ(LinesOf(ini), c.lines);
    EXPECT_FALSE(ini.Changed());  // a deletion alone is not saved
    EXPECT_EQ(Read(ini, "C", "c"), c.name == std::string("[c]") ? "<def>" : "1");
  }
  // The only section takes the lines ahead of it with it.
  WriteBytes(Path("one.ini"), "previo\r\n[A]\r\na=1\r\n");
  clsINI one;
  one.ReadIniFile(Path("one.ini"));
  std::string a = "A";
  one.DeleteSection(a);
  EXPECT_EQ(a, "[A]");
  EXPECT_EQ(one.LineCount(), 0);
  EXPECT_EQ(one.ListSections(), "");
}

TEST_F(ClsIniTest, DeletingAKeyKeepsTheIndex) {
  WriteBytes(Path("k.ini"), "[A]\r\na=1\r\nb=2\r\n[B]\r\nc=3\r\n");
  clsINI ini;
  ini.ReadIniFile(Path("k.ini"));
  std::string s = "A";
  ini.DeleteKey(s, "a");
  EXPECT_EQ(LinesOf(ini), (std::vector<std::string>{"[A]", "b=2", "[B]", "c=3"}));
  EXPECT_EQ(ini.SectionStart(2), 3);
  EXPECT_EQ(Read(ini, "B", "c"), "3");
}

TEST_F(ClsIniTest, HelpersBehaveAsTheUtilityClassOnes) {
  EXPECT_EQ(clsINI::Var_Reverse("C:\\dir\\file"), "elif\\rid\\:C");
  EXPECT_EQ(clsINI::Var_Reverse("x"), "x");
  struct Case {
    const char* text;
    const char* delim;
    bool without;
    const char* part;
    const char* rest;
  } cases[] = {
      {"key=value", "=", false, "key=", "value"},
      {"key=value", "=", true, "key", "value"},
      {"a=b=c", "=", false, "a=", "b=c"},
      {",x", ",", true, "", "x"},
      {"abc", "c", false, "abc", ""},
      {"a||b", "||", false, "a|", "b"},
      {"sin", "=", false, "", "sin"},
      {"", "=", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    EXPECT_EQ(clsINI::Var_GetPart(s, c.delim, c.without), c.part) << c.text;
    EXPECT_EQ(s, c.rest) << c.text;
  }
  WriteBytes(Path("b.bin"), std::string("a\0b\r\n", 5));
  EXPECT_EQ(clsINI::File_ReadBinary(Path("b.bin"), true, true), std::string("a\0b\r\n", 5));
  EXPECT_EQ(clsINI::File_ReadBinary(Path("none.bin")), "");
  EXPECT_FALSE(fs::exists(Path("none.bin")));
  EXPECT_TRUE(clsINI::FileExists(Path("b.bin")));
  EXPECT_FALSE(clsINI::FileExists(Path("none.bin")));
}

TEST_F(ClsIniTest, OlderEngineReadsLineByLine) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"[A]\r\na=1\r\n", {"[A]", "a=1"}},
      {"[A]\ra=1", {"[A]", "a=1"}},
      {"[A]\na=1\n", {"[A]\na=1\n"}},  // LF alone ends no line
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteBytes(Path("o.ini"), c.text);
    clsINI ini(clsINI::Form::Older);
    ini.ReadIniFile(Path("o.ini"));
    EXPECT_EQ(LinesOf(ini), c.lines);
  }
  // A missing file is a failed load; the file it creates starts with its header.
  clsINI ini(clsINI::Form::Older);
  ini.ReadIniFile(Path("nuevo.ini"));
  EXPECT_EQ(ini.LineCount(), 0);
  EXPECT_NE(ini.LastError().find("occurred while reading"), std::string::npos);
  Write(ini, "General", " k ", "v");
  ini.WriteIniFile();
  EXPECT_EQ(ReadBytes(Path("nuevo.ini")), "[General]\r\nk=v\r\n");
}

TEST_F(ClsIniTest, OlderEngineOfDunescaTakesKeysAsGiven) {
  clsINI ini(clsINI::Form::OlderKeysAsGiven);
  WriteBytes(Path("d.ini"), "[General]\r\nk=1\r\n");
  ini.ReadIniFile(Path("d.ini"));
  std::string key = " k ";
  EXPECT_EQ(ini.ReadFrom("General", key, "def"), "def");
  EXPECT_EQ(key, " k ");
  Write(ini, "General", " k ", "2");
  Write(ini, "General", " k ", "2");  // never found: a line each time
  ini.WriteIniFile();
  EXPECT_EQ(ReadBytes(Path("d.ini")), "[General]\r\nk=1\r\nk =2\r\nk =2\r\n");
}

namespace {

// The dialect's key rule read straight off the buffer: the first line of
// the first section of that name whose key, trimmed and in lower case, is
// the key's lower case.
std::string ScanValue(const clsINI& ini, std::string section, const std::string& key) {
  clsINI::BracketSection(section);
  const std::string wanted = win1252::Lower(section);
  for (int s = 1; s <= ini.SectionCount(); ++s) {
    if (win1252::Lower(ini.SectionName(s)) != wanted) continue;
    for (int n = ini.SectionStart(s) + 1; n <= ini.SectionStart(s) + ini.SectionLines(s); ++n) {
      const std::string line = ini.Line(n);
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      if (win1252::Lower(tools::TrimBlanks(line.substr(0, eq))) == win1252::Lower(key))
        return tools::TrimBlanks(line.substr(eq + 1));
    }
    return "<def>";
  }
  return "<def>";
}

}  // namespace

TEST_F(ClsIniTest, KeysOfLongSectionsAreFoundAsInShortOnes) {
  // Long sections look their keys up in an index; each step below changes
  // the buffer, and every key must still read as the lines say.
  std::string text = "[Corta]\r\na=1\r\n[Larga]\r\n";
  for (int i = 0; i < 300; ++i) {
    text += (i % 3 ? "clave" : " CLAVE") + std::to_string(i) + (i % 5 ? "=" : " = ") + "v" +
            std::to_string(i) + "\r\n";
    if (i % 50 == 0) text += "sin igual " + std::to_string(i) + "\r\n";
    if (i % 70 == 0) text += "Clave" + std::to_string(i) + "=repetida\r\n";  // a second line: never read
  }
  text += "=vacia\r\n\r\n[Otra]\r\nb=2\r\n[larga]\r\nclave1=inalcanzable\r\n";
  WriteBytes(Path("l.ini"), text);
  clsINI ini;
  ini.ReadIniFile(Path("l.ini"));

  std::vector<std::string> keys = {"", "sin igual 0", "nada", "CLAVE299", "clave300", "Clave0"};
  for (int i = 0; i < 320; i += 7) keys.push_back((i % 2 ? "CLAVE" : "clave") + std::to_string(i));
  // And every key in the order of its lines, as readers mostly ask, each
  // twice: after a key held twice, the line that follows holds it again.
  for (int i = 0; i < 320; ++i) keys.insert(keys.end(), 2, "Clave" + std::to_string(i));
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    for (const char* section : {"Larga", "LARGA", "Corta", "Otra", "Nueva"}) {
      for (const std::string& k : keys) {
        EXPECT_EQ(Read(ini, section, k), ScanValue(ini, section, k)) << section << "/" << k;
      }
    }
  };
  check("loaded");
  EXPECT_EQ(Read(ini, "Larga", "clave70"), "v70");
  EXPECT_EQ(Read(ini, "Larga", ""), "vacia");

  for (int i = 295; i < 320; ++i) Write(ini, "Larga", "Clave" + std::to_string(i), "n" + std::to_string(i));
  check("new and rewritten keys");
  EXPECT_EQ(Read(ini, "Larga", "clave310"), "n310");
  EXPECT_EQ(Read(ini, "Larga", "clave296"), "n296");

  std::string section = "Larga";
  ini.DeleteKey(section, "clave7");  // the lines after it move up
  section = "Corta";
  ini.DeleteSection(section);  // the sections after it start earlier
  Write(ini, "Nueva", "clave5", "x");
  Write(ini, "Larga", "clave7", "otra vez");
  check("deletions and a new section");
  EXPECT_EQ(Read(ini, "Larga", "clave7"), "otra vez");
  EXPECT_EQ(Read(ini, "Larga", "clave8"), "v8");
}

TEST_F(ClsIniTest, ManyRewritesOfOneBufferSaveExactlyTheLastValues) {
  // Each longer value takes new room in the buffer; the old room is given
  // back from time to time, and what is saved is only what the lines say.
  WriteBytes(Path("m.ini"), "[General]\r\nuno=1\r\ndos=2\r\n");
  clsINI ini;
  ini.ReadIniFile(Path("m.ini"));
  for (int i = 0; i < 20000; ++i)
    Write(ini, "General", i % 2 ? "uno" : "dos", std::string(i % 97 + 1, 'a' + i % 26));
  ini.WriteIniFile();
  const std::string last1 = std::string(19999 % 97 + 1, 'a' + 19999 % 26);
  const std::string last2 = std::string(19998 % 97 + 1, 'a' + 19998 % 26);
  EXPECT_EQ(ReadBytes(Path("m.ini")), "[General]\r\nuno=" + last1 + "\r\ndos=" + last2 + "\r\n");
}

// The line ends are looked for sixteen bytes a step, the last step over
// the text's last sixteen bytes: every length, start and place of the
// wanted bytes finds what a plain find finds.
TEST(IniFindByte, FindsWhatAPlainFindFinds) {
  for (size_t n = 0; n <= 40; ++n) {
    for (size_t p = 0; p <= n; ++p) {
      for (size_t q = p; q <= n; ++q) {
        std::string t(n, 'a');
        if (p < n) t[p] = '\n';  // p == n: none
        if (q < n) t[q] = '\n';
        for (size_t from = 0; from <= n; ++from)
          ASSERT_EQ(ini::FindByte(t, '\n', from), std::string_view(t).find('\n', from))
              << "size " << n << ", at " << p << " and " << q << ", from " << from;
      }
    }
  }
}
