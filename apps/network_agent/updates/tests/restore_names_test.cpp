// The restore's unpacking of members by their stored names: names that
// look alike, that read as a tool's option, or that hold a control
// character, over archives written here byte by byte, in both locales.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apps/network_agent/updates/restore_place.h"
#include "apps/network_agent/updates/zip_tool.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "test_support/file_bytes.h"
#include "test_support/odd_places.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// One stored member: the name's bytes as the archive holds them, as a
// Unix tool (host 3), a DOS or Windows one (host 0), or with the UTF-8
// flag set.
struct Member {
  std::string name, content;
  enum Kind { kUnix, kDos, kUtf8 } kind = kUnix;
  unsigned unixMode = 0100644;  // type and permissions, for a Unix tool's
  bool badSum = false;          // a sum that the bytes do not match
  unsigned dosAttributes = 0;   // for a DOS tool's (10: a folder)
};

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void Le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A zip archive of stored members, every field written here.
std::string ZipBytes(const std::vector<Member>& members) {
  std::string local, central;
  for (const auto& m : members) {
    const std::uint32_t crc = Crc32(m.content) ^ (m.badSum ? 1 : 0);
    const unsigned flags = m.kind == Member::kUtf8 ? 0x800 : 0;
    const unsigned host = m.kind == Member::kDos ? 0 : 3;
    const std::uint64_t at = local.size();
    Le(local, 0x04034b50, 4);
    for (const auto v : {20u, flags, 0u, 0u, 0x21u}) Le(local, v, 2);  // version, flags, stored, time, date
    Le(local, crc, 4);
    Le(local, m.content.size(), 4);
    Le(local, m.content.size(), 4);
    Le(local, m.name.size(), 2);
    Le(local, 0, 2);
    local += m.name + m.content;
    Le(central, 0x02014b50, 4);
    for (const auto v : {host << 8 | 20, 20u, flags, 0u, 0u, 0x21u}) Le(central, v, 2);
    Le(central, crc, 4);
    Le(central, m.content.size(), 4);
    Le(central, m.content.size(), 4);
    for (const auto v : {static_cast<unsigned>(m.name.size()), 0u, 0u, 0u, 0u}) Le(central, v, 2);
    Le(central, host == 3 ? std::uint64_t{m.unixMode} << 16 : m.dosAttributes, 4);
    Le(central, at, 4);
    central += m.name;
  }
  std::string end;
  Le(end, 0x06054b50, 4);
  for (const auto v : {0u, 0u, static_cast<unsigned>(members.size()), static_cast<unsigned>(members.size())})
    Le(end, v, 2);
  Le(end, central.size(), 4);
  Le(end, local.size(), 4);
  Le(end, 0, 2);
  return local + central + end;
}

// Everything under a folder, byte for byte: each entry's relative name,
// kind, and content or link target, in name order.
std::string Tree(const fs::path& root) {
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::file_status st = it->symlink_status();
    std::string line = fs::relative(it->path(), root).string() + "|";
    if (fs::is_symlink(st))
      line += "link|" + fs::read_symlink(it->path()).string();
    else if (fs::is_directory(st))
      line += "folder";
    else
      line += "file|" + ReadBytes(it->path().string());
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// Runs each case under both locales the suite's PCs use, and under the
// plain one a service may start in.
class RestoreNamesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const char* lang = std::getenv("LANG");
    lang_ = lang ? lang : "";
    locale_ = std::setlocale(LC_ALL, nullptr);
  }
  void TearDown() override {
    std::setlocale(LC_ALL, locale_.c_str());
    ::setenv("LANG", lang_.c_str(), 1);
    TempDirTest::TearDown();
  }
  template <typename F>
  void InEachLocale(F&& run) {
    for (const char* loc : {"es_ES.UTF-8", "en_US.UTF-8", "C"}) {
      SCOPED_TRACE(loc);
      ASSERT_NE(std::setlocale(LC_ALL, loc), nullptr) << loc;
      ::setenv("LANG", loc, 1);
      run(std::string(loc));
    }
  }
  // A suite folder holding the files given (native names), fresh.
  std::string Suite(const std::string& tag, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string suite = Path("suite-" + tag);
    fs::remove_all(suite);
    fs::create_directories(suite);
    for (const auto& [name, content] : files) WriteBytes(suite + "/" + name, content);
    return suite;
  }
  bool Restore(const std::string& suite, const std::vector<Member>& members) {
    WriteBytes(Path("temp.zip"), ZipBytes(members));
    message_.clear();
    return updates::ZipTool::Extract(ospath::SuiteForm(Path("temp.zip")), ospath::SuiteForm(suite),
                                     {"*.ini", "*.dbs"}, message_, refused_);
  }
  std::string message_;
  std::vector<std::string> refused_;
  std::string lang_, locale_;
};

const std::string kMine = "[Directorios]\r\nHistorico=C:\\Ostrevo\\Historico\\\r\n";

TEST_F(RestoreNamesTest, EachMemberIsItsOwnFileAndTwoThatLandOnOneAreRefusedNamingBoth) {
  struct Case {
    std::string why;
    std::vector<Member> members;
    // Restored: the suite files (native names) and their bytes after; or
    // refused with this message (UTF-8), every file as it was.
    std::vector<std::pair<std::string, std::string>> after;
    std::string message;
  } cases[] = {
      {"a DOS name with code page 437's y with diaeresis (98)",
       {{"Travesol.ini", "uno", Member::kDos}, {"Travesol\x98.ini", "dos", Member::kDos}},
       {{"Travesol.ini", "uno"}, {"Travesolÿ.ini", "dos"}},
       ""},
      {"a DOS name with FF, a no-break space there",
       {{"Travesol.ini", "uno", Member::kDos}, {"Travesol\xFF.ini", "dos", Member::kDos}},
       {{"Travesol.ini", "uno"}, {"Travesol\xC2\xA0.ini", "dos"}},
       ""},
      {"a Unix name with a raw FF, no character of UTF-8: the suite's own y with diaeresis",
       {{"Travesol.ini", "uno"}, {"Travesol\xFF.ini", "dos"}},
       {{"Travesol.ini", "uno"}, {"Travesolÿ.ini", "dos"}},
       ""},
      {"a DEL after the name it resembles",
       {{"Travesol.ini", "uno"}, {"Travesol\x7F.ini", "dos"}},
       {},
       "El archivo temp.zip contiene el nombre \"Travesol<7F>.ini\", que lleva un carácter de control, y "
       "ningún fichero puede llamarse así. No se ha restaurado nada."},
      {"the same name from a DOS tool and in UTF-8",
       {{"Travesol\x98.ini", "uno", Member::kDos}, {"Travesolÿ.ini", "dos", Member::kUtf8}},
       {},
       "El archivo temp.zip contiene más de una vez el fichero Travesolÿ.ini: no se sabe cuál restaurar. No "
       "se ha restaurado nada."},
      {"one name in two cases, a DOS one and a UTF-8 one",
       {{"TRAVESOL\x98.INI", "uno", Member::kDos}, {"Travesolÿ.ini", "dos", Member::kUtf8}},
       {},
       "El archivo temp.zip contiene los ficheros TRAVESOLÿ.INI y Travesolÿ.ini, que irían a parar al mismo "
       "fichero: no se sabe cuál restaurar. No se ha restaurado nada."},
      {"two raw bytes that are no UTF-8 stay two names",
       {{"Travesol\xFF.ini", "uno"}, {"Travesol\xFE.ini", "dos"}},
       {{"Travesol.ini", kMine}, {"Travesolÿ.ini", "uno"}, {"Travesolþ.ini", "dos"}},
       ""},
      {"a raw byte beside the UTF-8 spelling of the same name",
       {{"Travesol\xFF.ini", "uno"}, {"Travesolÿ.ini", "dos", Member::kUtf8}},
       {},
       "El archivo temp.zip contiene más de una vez el fichero Travesolÿ.ini: no se sabe cuál restaurar. No "
       "se ha restaurado nada."},
  };
  InEachLocale([&](const std::string& loc) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      const std::string suite = Suite(loc, {{"Travesol.ini", kMine}, {"Empresas.dbs", "000"}});
      const std::string before = Tree(suite);
      const bool restored = Restore(suite, c.members);
      EXPECT_EQ(restored, c.message.empty()) << message_;
      if (!restored) {
        EXPECT_EQ(win1252::ToUtf8(message_), c.message);
        EXPECT_EQ(Tree(suite), before);
        continue;
      }
      EXPECT_TRUE(refused_.empty());
      for (const auto& [name, content] : c.after) EXPECT_EQ(ReadBytes(suite + "/" + name), content) << name;
      EXPECT_EQ(ReadBytes(suite + "/Empresas.dbs"), "000");
      size_t entries = 0;
      for (const auto& e : fs::directory_iterator(suite)) entries += e.is_regular_file();
      EXPECT_EQ(entries, c.after.size() + 1);
    }
  });
}

TEST_F(RestoreNamesTest, ALoneNameOutsideAsciiIsRestoredUnderItsName) {
  InEachLocale([&](const std::string& loc) {
    for (const auto kind : {Member::kDos, Member::kUtf8}) {
      SCOPED_TRACE(kind);
      const std::string suite = Suite(loc, {{"Confÿ.ini", "antes"}});
      const std::string name = kind == Member::kDos ? "Conf\x98.ini" : "Confÿ.ini";
      ASSERT_TRUE(Restore(suite, {{name, "[S]\r\nk=1\r\n", kind}})) << message_;
      EXPECT_TRUE(refused_.empty());
      EXPECT_EQ(ReadBytes(suite + "/Confÿ.ini"), "[S]\r\nk=1\r\n");
      EXPECT_EQ(Tree(suite), "Confÿ.ini|file|[S]\r\nk=1\r\n\n");
    }
  });
}

TEST_F(RestoreNamesTest, ANameThatReadsAsAnOptionIsOnlyAName) {
  const std::vector<Member> names = {{"-d.ini", "d"},
                                     {"-dConfig.ini", "config"},
                                     {"-d….dbs", "puntos", Member::kUtf8},
                                     {"Travesol.ini", "suyo"},
                                     {"-x", "fuera"}};
  InEachLocale([&](const std::string& loc) {
    // Restored: each under its own name, nothing else made.
    std::string suite = Suite(loc, {{"Travesol.ini", kMine}});
    ASSERT_TRUE(Restore(suite, names)) << message_;
    EXPECT_EQ(refused_, std::vector<std::string>{"-x"});
    EXPECT_EQ(Tree(suite),
              "-d.ini|file|d\n-dConfig.ini|file|config\n-d….dbs|file|puntos\nTravesol.ini|file|suyo\n");

    // Refused for another member: the folder as it was, no folder made.
    suite = Suite(loc, {{"Travesol.ini", kMine}, {"-d.ini", "mio"}});
    const std::string before = Tree(suite);
    std::vector<Member> bad = names;
    bad.push_back({"../fuera.ini", "x"});
    EXPECT_FALSE(Restore(suite, bad));
    EXPECT_EQ(win1252::ToUtf8(message_),
              "El archivo temp.zip contiene el nombre \"../fuera.ini\", que quedaría fuera de la carpeta del "
              "sistema. No se ha restaurado nada.");
    EXPECT_EQ(Tree(suite), before);
    EXPECT_FALSE(fs::exists(Path("fuera.ini")));
  });
}

TEST_F(RestoreNamesTest, ANameWithAControlCharacterIsRefusedShowingIt) {
  struct Case {
    std::vector<Member> members;
    std::string shown;
  } cases[] = {
      {{{"Travesol.ini", "suyo"}, {"Conf\x01.ini", "x"}}, "Conf<01>.ini"},
      {{{"Conf\x1F.ini", "x"}, {"Travesol.ini", "suyo"}}, "Conf<1F>.ini"},
      {{{"Travesol.ini", "suyo"}, {std::string("Conf\0.ini", 9), "x"}}, "Conf<00>.ini"},
      {{{std::string("Conf\0\x01\x1F\x7F", 8), "x", Member::kDos}}, "Conf<00><01><1F><7F>"},
      // Even where it would have been left out, or lands outside.
      {{{"Travesol.ini", "suyo"}, {"notas\x01.txt", "x"}}, "notas<01>.txt"},
      {{{"Travesol.ini", "suyo"}, {"sub\x02/Hondo.ini", "x"}}, "sub<02>/Hondo.ini"},
      {{{"..\\Conf\x0A.ini", "x", Member::kUtf8}}, "..\\Conf<0A>.ini"},
  };
  InEachLocale([&](const std::string& loc) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.shown);
      const std::string suite = Suite(loc, {{"Travesol.ini", kMine}, {"Conf.ini", "mio"}});
      const std::string before = Tree(suite);
      EXPECT_FALSE(Restore(suite, c.members));
      EXPECT_EQ(win1252::ToUtf8(message_), "El archivo temp.zip contiene el nombre \"" + c.shown +
                                               "\", que lleva un carácter de control, y ningún fichero puede "
                                               "llamarse así. No se ha restaurado nada.");
      EXPECT_TRUE(refused_.empty());
      EXPECT_EQ(Tree(suite), before);
    }
  });
}

TEST_F(RestoreNamesTest, WhatIsNoOrdinaryFileOrCannotBeReadRestoresNothingOfIt) {
  const std::string suite = Suite("kinds", {{"Travesol.ini", kMine}});
  // Entries of other kinds stay out and are named.
  ASSERT_TRUE(Restore(suite, {{"Travesol.ini", "suyo"},
                              {"tubo.ini", "", Member::kUnix, 0010644},
                              {"carpeta.ini", "", Member::kUnix, 0040755},
                              {"disco.dbs", "", Member::kUnix, 0060644},
                              {"enlace.ini", "/etc/passwd", Member::kUnix, 0120777},
                              {"dos.ini", "", Member::kDos, 0, false, 0x10}}))
      << message_;
  EXPECT_EQ(refused_,
            (std::vector<std::string>{"tubo.ini", "carpeta.ini", "disco.dbs", "enlace.ini", "dos.ini"}));
  EXPECT_EQ(Tree(suite), "Travesol.ini|file|suyo\n");

  // A member whose bytes do not match its sum, or whose data lies past
  // the end: nothing is written.
  const std::string unreadable =
      "No pudo leerse el archivo temp.zip: no es un archivo zip válido o está incompleto. No se ha "
      "restaurado nada.";
  WriteBytes(suite + "/Travesol.ini", kMine);
  std::string before = Tree(suite);
  EXPECT_FALSE(
      Restore(suite, {{"Nuevo.ini", "nuevo"}, {"Travesol.ini", "suyo", Member::kUnix, 0100644, true}}));
  EXPECT_EQ(win1252::ToUtf8(message_), unreadable);
  EXPECT_EQ(Tree(suite), before);
  // Both headers declare 8000 bytes of the 4000 there are.
  std::string cut = ZipBytes({{"Travesol.ini", std::string(4000, 's')}});
  const size_t record = 30 + 12 + 4000;
  for (const size_t at : {size_t{18}, size_t{22}, record + 20, record + 24})
    cut.replace(at, 4, std::string("\x40\x1F\0\0", 4));
  WriteBytes(Path("temp.zip"), cut);
  EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(Path("temp.zip")), ospath::SuiteForm(suite),
                                         {"*.ini"}, message_, refused_));
  EXPECT_EQ(win1252::ToUtf8(message_), unreadable);
  EXPECT_EQ(Tree(suite), before);

  // Out of time while unpacking: nothing is written either.
  WriteBytes(Path("temp.zip"), ZipBytes({{"Travesol.ini", "suyo"}}));
  EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(Path("temp.zip")), ospath::SuiteForm(suite),
                                         {"*.ini"}, message_, refused_, 0));
  EXPECT_EQ(win1252::ToUtf8(message_), unreadable);
  EXPECT_EQ(Tree(suite), before);

  // The archive itself must be an ordinary file: a FIFO is never waited
  // on, a folder is no archive; a link to an archive is read.
  WriteBytes(Path("bueno.zip"), ZipBytes({{"Travesol.ini", "suyo"}}));
  ASSERT_EQ(::mkfifo(Path("tubo.zip").c_str(), 0644), 0);
  fs::create_directories(Path("carpeta.zip"));
  fs::create_symlink(Path("bueno.zip"), Path("enlace.zip"));
  // One that is not there is not called damaged.
  for (const auto& [name, said] : std::vector<std::pair<std::string, std::string>>{
           {"tubo.zip", "No pudo leerse el archivo tubo.zip: no es un archivo zip válido o está incompleto."},
           {"carpeta.zip",
            "No pudo leerse el archivo carpeta.zip: no es un archivo zip válido o está incompleto."},
           {"falta.zip", "No pudo abrirse el archivo falta.zip: no existe."}}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(Path(name)), ospath::SuiteForm(suite), {"*.ini"},
                                           message_, refused_));
    EXPECT_EQ(win1252::ToUtf8(message_), said + " No se ha restaurado nada.");
    EXPECT_EQ(Tree(suite), before);
  }
  EXPECT_TRUE(updates::ZipTool::Extract(ospath::SuiteForm(Path("enlace.zip")), ospath::SuiteForm(suite),
                                        {"*.ini"}, message_, refused_))
      << message_;
  EXPECT_EQ(ReadBytes(suite + "/Travesol.ini"), "suyo");
}

TEST_F(RestoreNamesTest, ANameTheCodePageCannotSpellIsRestoredUnderItsOwnNameAndNeverOverAnother) {
  const std::string ivan = "Иван.ini", petr = "Петр.ini";  // both "????.ini" in the suite's text
  InEachLocale([&](const std::string& loc) {
    // Into an empty folder: its own name, never "????.ini".
    std::string suite = Suite(loc, {});
    ASSERT_TRUE(Restore(suite, {{ivan, "ivan", Member::kUtf8}})) << message_;
    EXPECT_EQ(Tree(suite), ivan + "|file|ivan\n");
    // Beside a file of another name that the suite's text spells alike:
    // that file is no part of the backup and stays as it is.
    suite = Suite(loc, {{petr, "petr"}});
    ASSERT_TRUE(Restore(suite, {{ivan, "ivan", Member::kUtf8}})) << message_;
    EXPECT_EQ(Tree(suite), ivan + "|file|ivan\n" + petr + "|file|petr\n");
    // Both in one backup, each to its own file, the rest restored too.
    suite = Suite(loc, {{"Travesol.ini", kMine}, {ivan, "viejo"}});
    ASSERT_TRUE(Restore(suite, {{ivan, "ivan", Member::kUtf8}, {petr, "petr"}, {"Travesol.ini", "suyo"}}))
        << message_;
    EXPECT_EQ(Tree(suite), "Travesol.ini|file|suyo\n" + ivan + "|file|ivan\n" + petr + "|file|petr\n");
    // The same name twice is still one file twice.
    suite = Suite(loc, {{"Travesol.ini", kMine}});
    EXPECT_FALSE(Restore(suite, {{ivan, "uno", Member::kUtf8}, {ivan, "dos"}}));
    EXPECT_EQ(Tree(suite), "Travesol.ini|file|" + kMine + "\n");
  });
}

// The files a backup takes: each regular file (or link to one) of the
// folder whose name is a settings or record file's, with the bytes its
// name reads.
std::map<std::string, std::string> Backed(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    const std::string ext = name.size() > 4 ? win1252::Lower(name.substr(name.size() - 4)) : "";
    if ((ext == ".ini" || ext == ".dbs") && fs::is_regular_file(e.path()))
      out[name] = ReadBytes(e.path().string());
  }
  return out;
}

TEST_F(RestoreNamesTest, ABackupThenARestoreGiveBackEveryFileUnderItsNameWithItsBytes) {
  const auto places = testing_support::MakeOddPlaces(
      Path("odd"), {.name = "Contadores.ini", .content = "[C]\r\nn=1\r\n", .plantAt = ""});
  int n = 0;
  for (const auto& p : places) {
    if (p.outcome != testing_support::OddOutcome::RealFile) continue;
    SCOPED_TRACE(p.label);
    // Beside the place's file: names the suite's text cannot spell, one
    // holding "\\", one in capitals.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"Иван.ini", "ivan"}, {"Петр.dbs", "petr"}, {"a\\b.ini", "barra"}, {"AÑO.INI", "año"}})
      WriteBytes(p.realFolder + "/" + name, bytes);
    const auto before = Backed(p.realFolder);
    const std::string sibling = p.sibling.empty() ? "" : Tree(p.sibling);
    const std::string archive = Path("copia" + std::to_string(++n) + ".zip");
    ASSERT_TRUE(updates::ZipTool::Add(ospath::SuiteForm(archive), p.suiteFolder, {"*.ini", "*.dbs"}));
    // Meanwhile some are lost and some changed.
    fs::remove(p.realFolder + "/Иван.ini");
    WriteBytes(p.realFolder + "/Петр.dbs", "cambiado");
    WriteBytes(p.realFolder + "/a\\b.ini", "cambiado");
    std::string message;
    std::vector<std::string> refused;
    ASSERT_TRUE(updates::ZipTool::Extract(ospath::SuiteForm(archive), p.suiteFolder, {"*.ini", "*.dbs"},
                                          message, refused))
        << message;
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(Backed(p.realFolder), before);
    if (!p.sibling.empty()) {
      EXPECT_EQ(Tree(p.sibling), sibling);
    }
  }
}

// The key that tells which of a folder's names a restored member takes:
// a name of Windows-1252 bytes shares it with its UTF-8 spelling in any
// case; a name the code page cannot spell, holding a byte it leaves
// unassigned or holding "\", shares it with no other.
TEST(RestoreSameFileKey, OneSpellingOneKey) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Se\xF1"
       "a.ini",
       "Se\xC3\xB1"
       "a.ini",
       true},
      {"SE\xD1"
       "A.INI",
       "se\xC3\xB1"
       "a.ini",
       true},
      {"Se\xF1"
       "a.ini",
       "se\xF1"
       "A.ini",
       true},
      {"Config.ini", "CONFIG.INI", true},
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD.ini", "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80.ini", false},
      {"\x81"
       "a.ini",
       "\x8D"
       "a.ini",
       false},
      {"\x81"
       "a.ini",
       "?a.ini", false},
      {"Se\xF1"
       "a.ini",
       "Sena.ini", false},
      // A name holding "\" is only itself, whatever its case.
      {"a\\b.ini", "A\\B.INI", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ospath::SpellingKey(c.a) == ospath::SpellingKey(c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
