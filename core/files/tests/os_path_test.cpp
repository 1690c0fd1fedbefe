#include "core/files/os_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

class OsPathTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string() + ";a=" + Path("floppy")).c_str(), 1);
    ::setenv("OSTREVO_SHARES", ("PC1/Ostrevo=" + Path("share")).c_str(), 1);
    ospath::ReloadMaps();
  }
  void TearDown() override {
    ::unsetenv("OSTREVO_DRIVES");
    ::unsetenv("OSTREVO_SHARES");
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }
};

TEST_F(OsPathTest, MapsDrivesSharesAndPlainPaths) {
  fs::create_directories(Path("Ostrevo/Historico"));
  fs::create_directories(Path("share/Cias"));
  EXPECT_EQ(ospath::Native("C:\\Ostrevo\\Historico\\"), Path("Ostrevo/Historico") + "/");
  EXPECT_EQ(ospath::Native("c:/Ostrevo"), Path("Ostrevo"));
  EXPECT_EQ(ospath::Native("A:\\x.txt"), Path("floppy/x.txt"));
  EXPECT_EQ(ospath::Native("\\\\pc1\\OSTREVO\\Cias"), Path("share/Cias"));
  EXPECT_EQ(ospath::Native("Z:\\x"), "");          // unmapped drive
  EXPECT_EQ(ospath::Native("\\\\PC9\\x\\y"), "");  // unmapped share
  EXPECT_EQ(ospath::Native("\\\\PC1"), "");        // no share at all
  EXPECT_EQ(ospath::Native(""), "");
  EXPECT_EQ(ospath::Native("/tmp"), "/tmp");
}

TEST_F(OsPathTest, MatchesMissingComponentsWithoutRegardToCase) {
  fs::create_directories(Path("Ostrevo/Eventos"));
  std::ofstream(Path("Ostrevo/Eventos/Travesol.ini")) << "x";
  fs::create_directories(Path(win1252::ToUtf8(W("Año"))));
  EXPECT_EQ(ospath::Native("C:\\OSTREVO\\eventos\\TRAVESOL.INI"), Path("Ostrevo/Eventos/Travesol.ini"));
  EXPECT_EQ(ospath::Native(W("C:\\AÑO")), Path(win1252::ToUtf8(W("Año"))));
  // A missing component stays as written, and so does all below it.
  EXPECT_EQ(ospath::Native("C:\\ostrevo\\Nuevo\\Sub"), Path("Ostrevo/Nuevo/Sub"));
  Chdir();
  EXPECT_EQ(ospath::Native("ostrevo\\EVENTOS"), "Ostrevo/Eventos");
}

TEST_F(OsPathTest, ListsSortedWithoutRegardToCase) {
  for (const char* n : {"b.txt", "A.txt", "c.TXT", "a2.txt"}) std::ofstream(Path(n)) << "";
  fs::create_directory(Path("Dir"));
  auto list = ospath::ListFolder(dir_.string());
  std::vector<std::string> names;
  for (auto& e : list) names.push_back(e.name + (e.isDir ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "a2.txt", "b.txt", "c.TXT", "Dir/"}));
  EXPECT_TRUE(ospath::ListFolder(Path("missing")).empty());
}

TEST(OsPathMask, MatchesLikeThePlatform) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.exe", "Mirlento.EXE", true},
      {"*.exe", "Mirlento.exe.bak", false},
      {"*.*", "noext", true},
      {"*", "x.y", true},
      {"??.dbs", "01.dbs", true},
      {"??.dbs", "1.dbs", false},
      {"indevelopment.txt", "InDevelopment.TXT", true},
      {"abc.*", "abc", true},
      {"a*c", "abbbc", true},
      {"a*c", "abbbd", false},
      {"*.tti", ".tti", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ospath::MaskMatch(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST_F(OsPathTest, WholeFileReadsTellMissingFromUnreadable) {
  std::string content = "x";
  EXPECT_EQ(osfile::ReadAll(Path("none.txt"), content), osfile::ReadStatus::Missing);
  EXPECT_EQ(content, "");
  EXPECT_FALSE(fs::exists(Path("none.txt")));
  EXPECT_EQ(osfile::ReadAll(dir_.string(), content), osfile::ReadStatus::Unreadable);

  ASSERT_TRUE(osfile::WriteAtomic(Path("f.txt"), std::string("a\r\nb\0c", 6)));
  EXPECT_EQ(osfile::ReadAll(Path("f.txt"), content), osfile::ReadStatus::Ok);
  EXPECT_EQ(content, std::string("a\r\nb\0c", 6));
  ASSERT_TRUE(osfile::Append(Path("f.txt"), "def"));
  osfile::ReadAll(Path("f.txt"), content);
  EXPECT_EQ(content.size(), 9u);

  if (::geteuid() != 0) {  // root reads everything
    fs::permissions(Path("f.txt"), fs::perms::none);
    EXPECT_EQ(osfile::ReadAll(Path("f.txt"), content), osfile::ReadStatus::Unreadable);
  }
}

TEST_F(OsPathTest, AtomicWriteLeavesNoTemporaryAndKeepsModeAndFailsOnFolder) {
  ASSERT_TRUE(osfile::WriteAtomic(Path("g.ini"), "one"));
  fs::permissions(Path("g.ini"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(osfile::WriteAtomic(Path("g.ini"), "two"));
  EXPECT_EQ(fs::status(Path("g.ini")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) (void)e, ++files;
  EXPECT_EQ(files, 1);
  fs::create_directory(Path("adir"));
  EXPECT_FALSE(osfile::WriteAtomic(Path("adir"), "x"));
  EXPECT_FALSE(osfile::WriteAtomic(Path("nofolder/x.txt"), "x"));
  EXPECT_FALSE(osfile::WriteAtomic("Q:\\x.txt", "x"));
}

TEST_F(OsPathTest, ListingsTellFoldersAlsoBehindLinks) {
  fs::create_directory(Path("Dir"));
  std::ofstream(Path("f.txt")) << "x";
  fs::create_directory_symlink(Path("Dir"), Path("linkdir"));
  fs::create_symlink(Path("f.txt"), Path("linkfile"));
  std::vector<std::string> names;
  for (auto& e : ospath::ListFolder(dir_.string())) names.push_back(e.name + (e.isDir ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"Dir/", "f.txt", "linkdir/", "linkfile"}));
}

TEST_F(OsPathTest, WholeFileReadsFindWhatTheResolverFinds) {
  fs::create_directories(Path("Ostrevo/Historico/01"));
  std::ofstream(Path("Ostrevo/Historico/01/Servicio.tti")) << "uno";
  std::ofstream(Path("Ostrevo/Historico/01/servicio.tti")) << "dos";  // another file, in another case
  struct Case {
    const char* path;
    osfile::ReadStatus status;
    const char* content;
  } cases[] = {
      {"C:\\Ostrevo\\Historico\\01\\Servicio.tti", osfile::ReadStatus::Ok, "uno"},
      {"C:\\Ostrevo\\Historico\\01\\servicio.tti", osfile::ReadStatus::Ok, "dos"},  // as written first
      {"C:\\OSTREVO\\historico\\01\\SERVICIO.TTI", osfile::ReadStatus::Ok, nullptr},
      {"C:\\ostrevo\\HISTORICO\\01\\Servicio.tti", osfile::ReadStatus::Ok, "uno"},
      {"C:\\ostrevo\\HISTORICO\\01\\SERVICIO.TTI", osfile::ReadStatus::Ok, nullptr},
      {"C:\\ostrevo\\HISTORICO\\01\\Falta.tti", osfile::ReadStatus::Missing, ""},
      {"C:\\Ostrevo\\Historico\\01\\Falta.tti", osfile::ReadStatus::Missing, ""},
      {"C:\\Ostrevo\\Historico\\01", osfile::ReadStatus::Unreadable, ""},
      {"C:\\Ostrevo\\Historico\\01\\", osfile::ReadStatus::Unreadable, ""},
      {"Q:\\Ostrevo\\x.tti", osfile::ReadStatus::Missing, ""},
  };
  // Without a folder scope, within one of the day folder as the callers
  // name it, and within one named in another case: the same answers.
  for (const char* scopeFolder : {"", "C:\\Ostrevo\\Historico\\01\\", "C:\\ostrevo\\HISTORICO\\01\\"}) {
    std::optional<osfile::FolderScope> scope;
    if (*scopeFolder) scope.emplace(scopeFolder);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(scopeFolder) + " " + c.path);
      std::string content = "x";
      osfile::FileStamp stamp;
      EXPECT_EQ(osfile::ReadAll(c.path, content, &stamp), c.status);
      if (c.content) {
        EXPECT_EQ(content, c.content);
      } else {
        EXPECT_TRUE(content == "uno" || content == "dos") << content;
      }
      EXPECT_EQ(stamp.known, c.status == osfile::ReadStatus::Ok);
      if (stamp.known) {
        struct stat st {};
        ::stat(ospath::Native(c.path).c_str(), &st);
        EXPECT_EQ(stamp.modified, st.st_mtime);
      }
    }
  }
}

TEST_F(OsPathTest, AtomicFileInPiecesReplacesWholeOrNotAtAll) {
  ASSERT_TRUE(osfile::WriteAtomic(Path("r.xls"), "viejo"));
  {
    osfile::AtomicFile f;
    ASSERT_TRUE(f.Open(Path("r.xls")));
    EXPECT_TRUE(f.Write("nu"));
    EXPECT_TRUE(f.Write("evo"));
    // Given up: the old file stays and the temporary goes.
  }
  std::string content;
  osfile::ReadAll(Path("r.xls"), content);
  EXPECT_EQ(content, "viejo");
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) (void)e, ++files;
  EXPECT_EQ(files, 1);

  osfile::AtomicFile f;
  ASSERT_TRUE(f.Open(Path("r.xls")));
  EXPECT_TRUE(f.Write("nu"));
  EXPECT_TRUE(f.Write("evo"));
  EXPECT_TRUE(f.Commit());
  EXPECT_FALSE(f.IsOpen());
  osfile::ReadAll(Path("r.xls"), content);
  EXPECT_EQ(content, "nuevo");
  EXPECT_FALSE(f.Commit());  // nothing open any more

  fs::create_directory(Path("adir"));
  EXPECT_FALSE(f.Open(Path("adir")));
  EXPECT_FALSE(f.Open(Path("nofolder/x.txt")));
  EXPECT_FALSE(f.Write("x"));
}
