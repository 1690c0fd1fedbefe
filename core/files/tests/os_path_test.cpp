#include "core/files/os_path.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "test_support/file_bytes.h"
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

TEST_F(OsPathTest, FolderNamesResolveEachNameAsNativeDoes) {
  for (const char* n : {"Travesol.ini", "EMPRESAS.DBS", "otro.ini", "OTRO.INI"}) std::ofstream(Path(n)) << "";
  fs::create_directory(Path(win1252::ToUtf8(W("Año"))));
  ospath::FolderNames names(dir_.string() + "/");
  for (const std::string& name :
       std::vector<std::string>{"Travesol.ini", "travesol.INI", "Empresas.dbs", "otro.ini", "OTRO.INI",
                                "Otro.Ini", "Nuevo.ini", W("AÑO"), W("año.ini")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(names.Native(name), ospath::Native(ospath::SuiteForm(dir_.string()) + "\\" + name));
  }
  // The listing is the one taken at the first name, with what the caller
  // says it added.
  std::ofstream(Path("Nuevo.ini")) << "";
  EXPECT_EQ(names.Native("NUEVO.INI"), Path("NUEVO.INI"));
  names.Added("Nuevo.ini");
  EXPECT_EQ(names.Native("NUEVO.INI"), Path("Nuevo.ini"));
  EXPECT_EQ(names.Native("Nuevo.ini"), Path("Nuevo.ini"));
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
  // Only what the listing itself saw as a regular file is marked one.
  std::vector<std::string> files;
  for (auto& e : ospath::ListFolder(dir_.string()))
    if (e.isFile) files.push_back(e.name);
  EXPECT_EQ(files, (std::vector<std::string>{"f.txt"}));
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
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

TEST_F(OsPathTest, AtomicFileTellsTheModeItWillPlaceAndPlacesTheOneItIsGiven) {
  const mode_t mask = ::umask(027);
  WriteBytes(Path("viejo"), "v");
  ::chmod(Path("viejo").c_str(), 0604);
  struct Case {
    std::string name;
    mode_t told, given;
  } cases[] = {
      {"nuevo", 0640, 0750},  // a new file: its bits as the mask leaves them
      {"viejo", 0604, 0705},  // the old file's bits
      {"igual", 0640, 0640},  // left as told
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    osfile::AtomicFile f;
    ASSERT_TRUE(f.Open(Path(c.name)));
    EXPECT_EQ(f.Mode(), c.told);
    EXPECT_TRUE(f.Write("nuevo"));
    EXPECT_TRUE(f.SetMode(c.given));
    EXPECT_EQ(f.Mode(), c.given);
    // Not yet in place: what stands there is the old file or nothing.
    struct stat st {};
    if (c.name == "viejo") {
      ASSERT_EQ(::stat(Path(c.name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0604u);
    } else {
      EXPECT_NE(::stat(Path(c.name).c_str(), &st), 0);
    }
    EXPECT_TRUE(f.Commit());
    ASSERT_EQ(::stat(Path(c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.given);
    EXPECT_EQ(ReadBytes(Path(c.name)), "nuevo");
    // Nothing open any more.
    EXPECT_EQ(f.Mode(), 0u);
    EXPECT_FALSE(f.SetMode(0600));
  }
  ::umask(mask);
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

namespace {

// The drive C:, A: and the share \\PC1\Ostrevo one level below the scratch
// folder, so a path that climbs one level too many still lands inside it.
class RootTest : public OsPathTest {
 protected:
  void SetUp() override {
    OsPathTest::SetUp();
    fs::create_directories(Path("maps/c/Ostrevo/Historico"));
    fs::create_directories(Path("maps/floppy"));
    fs::create_directories(Path("maps/share/Cias"));
    ::setenv("OSTREVO_DRIVES", ("C=" + Path("maps/c") + ";a=" + Path("maps/floppy")).c_str(), 1);
    ::setenv("OSTREVO_SHARES", ("PC1/Ostrevo=" + Path("maps/share")).c_str(), 1);
    ospath::ReloadMaps();
  }
};

}  // namespace

// As on Windows, ".." at the root of a drive or a share stays at that root:
// no suite path reaches above the folder its drive or share maps to.
TEST_F(RootTest, DotDotStaysAtTheRootOfADriveOrAShare) {
  const std::string c = Path("maps/c"), share = Path("maps/share");
  const struct {
    const char* suite;
    std::string native;
  } cases[] = {
      {"C:\\..\\", c + "/"},
      {"C:\\..", c},
      {"C:..\\x.txt", c + "/x.txt"},
      {"C:\\..\\..\\..\\..\\etc\\passwd", c + "/etc/passwd"},
      {"C:\\Ostrevo\\..\\..\\x.txt", c + "/x.txt"},
      {"C:\\Ostrevo\\Historico\\..\\..\\..\\Ostrevo", c + "/Ostrevo"},
      {"C:\\.\\Ostrevo\\.\\..\\Ostrevo\\.\\Historico\\.", c + "/Ostrevo/Historico"},
      {"C:\\ostrevo\\..\\OSTREVO\\historico\\", c + "/Ostrevo/Historico/"},
      {"C:/Ostrevo/../../Ostrevo/Historico/../x", c + "/Ostrevo/x"},
      {"a:\\..\\x.txt", Path("maps/floppy") + "/x.txt"},
      {"\\\\PC1\\Ostrevo\\..\\Cias", share + "/Cias"},
      {"\\\\pc1\\ostrevo\\..\\..\\..\\cias\\", share + "/Cias/"},
      {"\\\\PC1\\Ostrevo\\Cias\\..\\..\\x", share + "/x"},
      {"\\\\PC1\\Ostrevo\\.\\Cias\\.\\.", share + "/Cias"},
      {"\\\\PC1\\Ostrevo\\..", share},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.suite);
    EXPECT_EQ(ospath::Native(k.suite), k.native);
  }
  // The mapping as written follows the same rule.
  EXPECT_EQ(ospath::NativeAsWritten("C:\\..\\..\\x.txt"), c + "/x.txt");
  EXPECT_EQ(ospath::NativeAsWritten("\\\\PC1\\Ostrevo\\..\\x"), share + "/x");
  // Plain paths are the system's: a relative one still climbs from the
  // current folder.
  EXPECT_EQ(ospath::Native("../x"), "../x");

  // Files too: a save one level above the root lands at the root.
  std::string content;
  ASSERT_TRUE(osfile::WriteAtomic("C:\\..\\arriba.txt", "dentro"));
  EXPECT_EQ(osfile::ReadAll("C:\\arriba.txt", content), osfile::ReadStatus::Ok);
  EXPECT_EQ(content, "dentro");
  EXPECT_FALSE(fs::exists(Path("maps/arriba.txt")));
  std::ofstream(Path("maps/secreto.txt")) << "fuera";
  EXPECT_EQ(osfile::ReadAll("\\\\PC1\\Ostrevo\\..\\secreto.txt", content), osfile::ReadStatus::Missing);
  EXPECT_EQ(osfile::ReadAll("C:\\Ostrevo\\..\\..\\secreto.txt", content), osfile::ReadStatus::Missing);
}

// A share mapped by a CIFS mount of the machine keeps ".." at its root the
// same way.  The mount table is the machine's own file, read in a child in
// a mount namespace of its own whose /proc holds a table naming the share
// (no CIFS server can be mounted here).
TEST_F(RootTest, DotDotStaysAtTheRootOfACifsMount) {
  fs::create_directories(Path("maps/cifs/Datos"));
  const std::string mounted = Path("maps/cifs");
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("ostrevo-test", "/proc", "tmpfs", 0, nullptr) != 0)
      ::_exit(77);
    {
      std::ofstream table("/proc/mounts");
      table << "/dev/vda / ext4 rw 0 0\n//SRV2/Datos\\040Comunes " << mounted << " cifs rw,relatime 0 0\n";
    }
    ::unsetenv("OSTREVO_SHARES");
    ospath::ReloadMaps();
    std::string answers;
    for (const char* p :
         {"\\\\SRV2\\Datos Comunes\\..\\..\\x.txt", "\\\\srv2\\datos comunes\\Datos\\..\\..\\",
          "\\\\SRV2\\Datos Comunes\\.\\..\\Datos\\.\\y"})
      answers += ospath::Native(p) + "\n";
    const bool sent =
        ::write(pipeFds[1], answers.data(), answers.size()) == static_cast<ssize_t>(answers.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string answers;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) answers.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace can be made here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(answers, mounted + "/x.txt\n" + mounted + "/\n" + mounted + "/Datos/y\n");
}

// The suite form of a folder whose name Windows-1252 cannot spell, or that
// holds "\", leads back to that folder and to what lies below it, written
// in any case, however many siblings share its "?" spelling and whichever
// a listing gives first; a sibling's own form, given later, keeps the
// first folder's meaning.
TEST_F(OsPathTest, ASuiteFormThatLostSomethingLeadsBackToItsOwnFolder) {
  const std::string ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", petr = "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80";
  for (const std::string& name : {ivan, petr, std::string("a\\b"), std::string("a")})
    std::filesystem::create_directories(Path("u/" + name + "/sub"));
  std::vector<std::string> order;
  for (const auto& e : std::filesystem::directory_iterator(Path("u")))
    if (e.path().filename() != "a\\b" && e.path().filename() != "a") order.push_back(e.path().string());
  const std::string mine = order.back(), sibling = order.front();
  const std::string suite = ospath::SuiteForm(mine);
  EXPECT_EQ(suite.substr(suite.size() - 4), "????");
  EXPECT_EQ(ospath::Native(suite), mine);
  EXPECT_EQ(ospath::Native(suite + "\\"), mine + "/");
  EXPECT_EQ(ospath::Native(suite + "\\SUB\\f.ini"), mine + "/sub/f.ini");
  EXPECT_EQ(ospath::NativeAsWritten(suite + "\\sub\\f.ini"), mine + "/sub/f.ini");
  EXPECT_EQ(ospath::Native(win1252::Lower(suite) + "\\sub"), mine + "/sub");
  EXPECT_EQ(ospath::SuiteForm(sibling), suite);
  EXPECT_EQ(ospath::Native(suite + "\\sub"), mine + "/sub");
  const std::string slash = ospath::SuiteForm(Path("u/a\\b"));
  EXPECT_EQ(ospath::Native(slash + "\\sub"), Path("u/a\\b/sub"));
  // A form that lost nothing is resolved as ever.
  EXPECT_EQ(ospath::Native(ospath::SuiteForm(Path("u/a")) + "\\SUB"), Path("u/a/sub"));
}

// A text remembered first (the program's own folder) keeps leading where it
// led, and so does every path below it, whatever folder a caller gives
// SuiteForm later: a later folder is remembered only where its text lies
// as far below (or above) the remembered text as the folder lies below (or
// above) its folder.
TEST_F(OsPathTest, ALaterSuiteFormChangesWhereNoRememberedTextLeads) {
  const std::string omega = "\xCE\xA9mega", petr = "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80",  // Ωmega, Петр
      ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";                                        // Иван
  struct Case {
    const char* why;
    std::string first, later;  // below the case's folder
    bool remembered;
  };
  const Case cases[] = {
      {"a sibling's folder below its own name", "s/" + petr, "s/" + ivan + "/Datos", false},
      {"a sibling above the first's parent", "s/" + petr + "/app", "s/" + ivan, false},
      {"a name holding \\ that reads as below the first", omega, "?mega\\sub", false},
      {"a name holding \\ below the first", omega, omega + "/a\\b", false},
      {"a lossy name below the first", omega, omega + "/" + ivan, true},
      {"the first's own parent", "s/" + petr + "/app", "s/" + petr, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string box = Path(std::to_string(++n)) + "/";
    for (const std::string& d : {c.first + "/Datos", c.first + "/sub", c.first + "/a/b", c.first + "/app",
                                 c.later + "/Datos", "s/" + ivan + "/app"})
      fs::create_directories(box + d);
    const std::string first = ospath::SuiteForm(box + c.first);
    const std::vector<std::string> texts = {first, first + "\\Datos\\a.ini", first + "\\sub\\a.ini",
                                            first + "\\a\\b", first + "\\app\\a.ini"};
    std::vector<std::string> before;
    for (const std::string& t : texts) before.push_back(ospath::NativeAsWritten(t));
    const std::string later = ospath::SuiteForm(box + c.later);
    EXPECT_EQ(ospath::NativeAsWritten(later + "\\Datos") == box + c.later + "/Datos", c.remembered) << later;
    for (size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(ospath::NativeAsWritten(texts[i]), before[i]) << texts[i];
  }
}

// A text reaches an entry only where it spells that entry's own name: a
// name that Windows-1252 spells is matched in any case, as ever; one it
// cannot spell ("Иван" as "????", "Ωmega" as "?mega", a byte Windows-1252
// leaves unassigned, an accent written apart from its letter) is no match for its
// spelling, which names nothing then, neither a sibling of like spelling
// nor a new entry of that spelling; a literal "?" name is a name like any
// other.  Native, FolderNames and the listing's masks follow one rule.
TEST_F(OsPathTest, ATextMatchesOnlyTheNamesItSpells) {
  const std::string ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", petr = "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80";
  const std::string omega = "\xCE\xA9mega", sigma = "\xCE\xA3mega";
  const std::string arbolApart = "A\xCC\x81rbol";  // "Á" as "A" and a combining accent
  fs::create_directories(Path("d/" + ivan + "/sub"));
  fs::create_directories(Path("d/" + petr + "/sub"));
  for (const std::string& name : {omega + ".txt", sigma + ".txt", std::string("\x81.txt"), arbolApart,
                                  std::string("?x.txt"), win1252::ToUtf8(W("Año")), std::string("abcd.txt")})
    std::ofstream(Path("d/" + name).c_str()) << name;
  for (const std::string& name : {ivan, petr, omega + ".txt", std::string("\x81.txt"), arbolApart})
    EXPECT_FALSE(ospath::Spelled(name)) << name;
  for (const std::string& name : {std::string("abcd.txt"), std::string("?x.txt"), win1252::ToUtf8(W("Año"))})
    EXPECT_TRUE(ospath::Spelled(name)) << name;
  EXPECT_FALSE(ospath::Spelled("a\\b"));

  struct Case {
    std::string text;    // below C:\d
    std::string native;  // "" for a text that names nothing
  } cases[] = {
      {"????", ""},
      {"????\\sub", ""},
      {"????\\Nuevo\\f.ini", ""},
      {"?mega.txt", ""},
      {"?MEGA.TXT", ""},
      {"?.txt", ""},
      {"A?rbol", ""},
      {W("AÑO"), Path("d/" + win1252::ToUtf8(W("Año")))},
      {"ABCD.TXT", Path("d/abcd.txt")},
      {"?x.txt", Path("d/?x.txt")},
      {"?X.TXT", Path("d/?x.txt")},
      {"???", Path("d/???")},  // no entry's spelling: a new name as written
      {W("Árbol"), Path("d/" + win1252::ToUtf8(W("Árbol")))},
      {"Nuevo\\????", Path("d/Nuevo/????")},
  };
  ospath::FolderNames names(Path("d"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    errno = 0;
    EXPECT_EQ(ospath::Native("C:\\d\\" + c.text), c.native);
    if (c.native.empty()) {
      EXPECT_EQ(errno, ENOENT);
    }
    if (c.text.find('\\') == std::string::npos) {
      EXPECT_EQ(names.Native(c.text), c.native);
    }
  }
  // The form kept for each folder still leads to it, and below it.
  const std::string kept = ospath::SuiteForm(Path("d/" + petr));
  EXPECT_EQ(ospath::Native(kept + "\\SUB"), Path("d/" + petr + "/sub"));

  // A mask names the entries it matches, those it cannot spell by a
  // wildcard only; a mask that is the spelling of such an entry names
  // none: its "?" are that name's lost letters ("?mega.txt", "????").
  const auto listing = ospath::ListFolder(Path("d"));
  using Names = std::set<std::string>;
  const auto named = [&](const std::string& mask) {
    Names out;
    for (const auto& e : ospath::MaskEntries(listing, mask)) out.insert(e.native);
    return out;
  };
  EXPECT_EQ(named("*.txt"), (Names{"\x81.txt", "abcd.txt", "?x.txt", omega + ".txt", sigma + ".txt"}));
  EXPECT_EQ(named("?mega.txt"), Names{});
  EXPECT_EQ(named("?MEGA.*"), Names{});
  EXPECT_EQ(named("????"), Names{});
  EXPECT_EQ(named("abcd.*"), Names{"abcd.txt"});
  // Where no entry is so spelled the mask's "?" are wildcards.
  EXPECT_EQ(named("????.txt"), Names{"abcd.txt"});
  EXPECT_EQ(named("ABCD.txt"), Names{"abcd.txt"});
  EXPECT_EQ(named("?x.txt"), Names{"?x.txt"});
  EXPECT_EQ(named("a*"), (Names{arbolApart, "abcd.txt", win1252::ToUtf8(W("Año"))}));
}

TEST(OsPathJoin, JoinsOnlyAResolvedFolderAndAName) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  } cases[] = {
      {"/srv/c/Historico", "x.h01", "/srv/c/Historico/x.h01"},
      {"/srv/c/Historico/", "x.h01", "/srv/c/Historico/x.h01"},
      {"/", "x.h01", "/x.h01"},
      {"rel", "Log/2026-12", "rel/Log/2026-12"},
      {"", "x.h01", ""},  // a folder that did not resolve is no base
      {"/srv/c", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ospath::JoinNative(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

// A name given without its extension is looked for as "name.*": where that
// name is the lost spelling of an entry, with an extension or without one,
// the mask names nothing, so its "?" never take a sibling of like shape;
// where no entry is so spelled they are wildcards, as ever.
TEST_F(OsPathTest, AMaskOfALostStemNamesNoSiblingOfLikeShape) {
  const std::string omega = "\xCE\xA9";  // Ω
  std::filesystem::create_directories(Path("m"));
  for (const std::string& name :
       {omega + "abc", std::string("Xabc.tti"), omega + "def.tti", std::string("Xdef.tti"), omega + "ghi",
        std::string("?ghi.tti"), std::string("Xjkl.tti")})
    std::ofstream(Path("m/" + name).c_str()) << name;
  const auto listing = ospath::ListFolder(Path("m"));
  using Names = std::set<std::string>;
  const struct {
    const char* mask;
    Names named;
  } cases[] = {
      {"?abc.*", {}},  // "Ωabc" has no extension: it is its own stem
      {"?ABC.*", {}},
      {"?abc", {}},
      {"?def.*", {}},
      {"?ghi.*", {"?ghi.tti"}},  // it spells the literal "?ghi.tti" as it stands
      {"?ghi.tti", {"?ghi.tti"}},
      {"?abc.tti", {"Xabc.tti"}},  // no entry of that spelling: wildcards
      {"?jkl.*", {"Xjkl.tti"}},
      {"Xabc.*", {"Xabc.tti"}},
      {"*.tti", {"Xabc.tti", omega + "def.tti", "Xdef.tti", "?ghi.tti", "Xjkl.tti"}},
  };
  for (const auto& c : cases) {
    Names out;
    for (const auto& e : ospath::MaskEntries(listing, c.mask)) out.insert(e.native);
    EXPECT_EQ(out, c.named) << c.mask;
  }
}
