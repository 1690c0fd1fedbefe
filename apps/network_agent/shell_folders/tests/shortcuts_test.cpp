/*
 * Makes shortcuts through both SpecialFolders methods inside a test home, then reads back the
 * launcher and menu files they leave on disk. The fixture places programs without ".exe" while the
 * tests ask for them with it, so the program lookup is exercised as well. Most checks parse
 * launchers with the project's own ParseLauncher; one test has GLib read and start them, so that
 * writer and parser cannot merely agree with each other. The last test needs no files and checks
 * the launcher text format alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QWidget>
#include <algorithm>

#include "apps/network_agent/shell_folders/logic/desktop_entry.h"
#include "apps/network_agent/shell_folders/shell_folders.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "test_support/desktop_home.h"
#include "test_support/desktop_records_reader.h"

namespace {

namespace fs = std::filesystem;

// The suite folder has a space in its name, so program paths in these launchers depend on correct
// quoting in the Exec line.
class ShortcutsTest : public DesktopHomeTest {
 protected:
  void SetUp() override {
    DesktopHomeTest::SetUp();
    suite_ = Path("Suite Ostrevo");
    fs::create_directories(suite_);
  }
  // A program of the suite folder as it lies here: without ".exe".
  std::string Program(const std::string& bare) {
    const std::string p = suite_ + "/" + bare;
    Write(p, "#!/bin/sh\n");
    ::chmod(p.c_str(), 0755);
    return p;
  }
  // The path as a caller passes it: SuitePath("Quorvin.exe") ends in "\Quorvin.exe", though the
  // file made by Program("Quorvin") has no extension.
  std::string SuitePath(const std::string& name) const { return ospath::SuiteForm(suite_) + "\\" + name; }
  DesktopLauncher Launcher(const std::string& native) {
    auto l = ParseLauncher(Read(native));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A launcher that does not parse comes back empty, so the caller's comparisons fail without
    // reading an absent value.
    EXPECT_TRUE(l.has_value()) << native;
    return l.value_or(DesktopLauncher{});
  }

  std::string suite_;
  // Constructed with the fixture, before SetUp runs. The shortcut methods do not use its stored
  // paths: they ask shelldirs::NativeFolder on each call, so a test may still change the
  // environment.
  SpecialFolders folders_;
};

TEST_F(ShortcutsTest, GroupNameIsNormalisedInTheCallersVariable) {
  Program("Quorvin");
  // "A\B" has its backslash in second place, so only "." goes in front and the group becomes
  // ".A\B", a folder ".A" with "B" in it. A name that already starts with "." stays as it is.
  const std::pair<std::string, std::string> cases[] = {
      {"", "."}, {".\\Grupo", ".\\Grupo"}, {"Grupo", ".\\Grupo"}, {"A\\B", ".A\\B"}, {".oculto", ".oculto"}};
  for (const auto& [given, want] : cases) {
    // A fresh copy for each case, since the method writes the normalised group back into its
    // argument.
    std::string group = given;
    bool allUsers = true;
    EXPECT_TRUE(
        folders_.Win_CreateShortCutSTKit(group, SuitePath("Quorvin.exe"), "", "Quorvin", allUsers, true));
    EXPECT_EQ(group, want);
    EXPECT_TRUE(allUsers);  // common groups exist on this platform
  }
  // The group "." reduces to no relative folder, so this launcher lies directly in the menu's base
  // folder.
  EXPECT_TRUE(fs::exists(Path("usr/share/applications/Quorvin.desktop")));
  EXPECT_TRUE(fs::exists(Path("usr/share/applications/Grupo/Quorvin.desktop")));
  EXPECT_TRUE(fs::exists(Path("usr/share/applications/.A/B/Quorvin.desktop")));
}

TEST_F(ShortcutsTest, ProgramShortcutRunsTheProgramWithItsArgumentsFromItsFolder) {
  const std::string prog = Program("Quorvin");
  std::string group = "Ostrevo";
  bool allUsers = true;
  ASSERT_TRUE(folders_.Win_CreateShortCutSTKit(group, SuitePath("Quorvin.exe"),
                                               "127.0.0.1:9740 \"dos palabras\"", "Quorvin", allUsers, true));
  const std::string file = Path("usr/share/applications/Ostrevo/Quorvin.desktop");
  const DesktopLauncher l = Launcher(file);
  EXPECT_EQ(l.name, "Quorvin");
  // The quotes keep "dos palabras" together as one argument and are dropped themselves; the first
  // element is the native file found for "Quorvin.exe".
  EXPECT_EQ(l.exec, (std::vector<std::string>{prog, "127.0.0.1:9740", "dos palabras"}));
  EXPECT_EQ(l.workDir, suite_);
  EXPECT_NE(Read(file).find("Type=Application\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST_F(ShortcutsTest, GroupShowsAsASubMenuOfTheApplicationsMenu) {
  Program("Quorvin");
  std::string group = W("Gestión");
  bool allUsers = true;
  ASSERT_TRUE(
      folders_.Win_CreateShortCutSTKit(group, SuitePath("Quorvin.exe"), "", "Quorvin", allUsers, true));
  const std::string launcher = "usr/share/applications/Gesti\xC3\xB3n/Quorvin.desktop";
  // The category is built from the suite's single-byte text, where the accented letter is one byte
  // and so gives one "-". Built from the UTF-8 name it would have two.
  EXPECT_EQ(Launcher(Path(launcher)).categories, "X-Ostrevo-Gesti-n;");
  // The file id is the category in lower case. The .directory file uses the same id, and the menu
  // has to name it exactly for the sub-menu to get its title.
  const std::string menu = Read(Path("etc/xdg/menus/applications-merged/x-ostrevo-gesti-n.menu"));
  EXPECT_NE(menu.find("<Name>Applications</Name>"), std::string::npos) << menu;
  EXPECT_NE(menu.find("<Name>Gesti\xC3\xB3n</Name>"), std::string::npos) << menu;
  EXPECT_NE(menu.find("<Directory>x-ostrevo-gesti-n.directory</Directory>"), std::string::npos) << menu;
  EXPECT_NE(menu.find("<Category>X-Ostrevo-Gesti-n</Category>"), std::string::npos) << menu;
  EXPECT_EQ(Read(Path("usr/share/desktop-directories/x-ostrevo-gesti-n.directory")),
            "[Desktop Entry]\nType=Directory\nName=Gesti\xC3\xB3n\n");

  // The log-on programs and the menu itself get no sub-menu.
  for (std::string g : {"Inicio", ""}) {
    // For this user, unlike the all-users call above, so any menu file written by mistake would
    // appear under home/.config/menus, which is checked below.
    bool all = false;
    ASSERT_TRUE(folders_.Win_CreateShortCutSTKit(g, SuitePath("Quorvin.exe"), "", "Quorvin", all, true));
  }
  EXPECT_EQ(Launcher(Path("home/.config/autostart/Quorvin.desktop")).categories, "");
  EXPECT_EQ(Launcher(Path("home/.local/share/applications/Quorvin.desktop")).categories, "");
  EXPECT_FALSE(fs::exists(Path("home/.config/menus")));
}

TEST_F(ShortcutsTest, DocumentShortcutOpensWithTheAssociatedProgram) {
  // A regular file that is found as no program, so LauncherFor hands it to xdg-open instead of
  // running it.
  Write(suite_ + "/Pellamar.hlp", "help");
  std::string group = "Ostrevo";
  bool allUsers = true;
  const std::string name = W("Ayuda de Pellamar (versión 3)");
  ASSERT_TRUE(folders_.Win_CreateShortCutSTKit(group, SuitePath("Pellamar.hlp"), "", name, allUsers, true));
  const DesktopLauncher l =
      Launcher(Path("usr/share/applications/Ostrevo/") + win1252::ToUtf8(name) + ".desktop");
  EXPECT_EQ(l.name, "Ayuda de Pellamar (versi\xC3\xB3n 3)");
  EXPECT_EQ(l.exec, (std::vector<std::string>{"xdg-open", suite_ + "/Pellamar.hlp"}));
}

TEST_F(ShortcutsTest, StartupGroupAndStartMenuAndThisUser) {
  Program("Quorvin");
  // The group name is matched without regard to case, and "Inicio" means log-on only in the
  // programs menu; in the start menu it is an ordinary group with a folder of its own.
  struct Case {
    std::string group;
    bool allUsers, programs;
    std::string where;
  } cases[] = {
      {"Inicio", true, true, "etc/xdg/autostart/Quorvin.desktop"},
      {"inicio", false, true, "home/.config/autostart/Quorvin.desktop"},
      {"Ostrevo", false, true, "home/.local/share/applications/Ostrevo/Quorvin.desktop"},
      {"Inicio", false, false, "home/.local/share/applications/Inicio/Quorvin.desktop"},  // start menu
      {"Ostrevo", true, false, "usr/share/applications/Ostrevo/Quorvin.desktop"},
  };
  // By reference and not const, because the method writes to both group and allUsers.
  for (auto& c : cases) {
    SCOPED_TRACE(c.where);
    // Cleared before each case so that a launcher left by an earlier one cannot satisfy the check.
    // Removing a folder that does not exist is no error, so the first round works too.
    fs::remove_all(Path("usr"));
    fs::remove_all(Path("etc"));
    fs::remove_all(Path("home/.config"));
    fs::remove_all(Path("home/.local"));
    EXPECT_TRUE(folders_.Win_CreateShortCutSTKit(c.group, SuitePath("Quorvin.exe"), "", "Quorvin", c.allUsers,
                                                 c.programs));
    EXPECT_TRUE(fs::exists(Path(c.where)));
  }
}

TEST_F(ShortcutsTest, AllUsersMenuThatCannotBeWrittenGetsTheUsersOwnMenu) {
  Program("Quorvin");
  // A plain file in the path stops the folder from being created even when the tests run as root,
  // which permission bits would not do.
  Write(Path("blocked"), "a file where the folder should be");
  Set("XDG_DATA_DIRS", Path("blocked/share"));
  std::string group = "Ostrevo";
  bool allUsers = true;
  // The all-users write fails, and fCreateShellLink then tries once more for this user; the result
  // is true because that second write succeeds.
  EXPECT_TRUE(
      folders_.Win_CreateShortCutSTKit(group, SuitePath("Quorvin.exe"), "", "Quorvin", allUsers, true));
  EXPECT_TRUE(fs::exists(Path("home/.local/share/applications/Ostrevo/Quorvin.desktop")));
}

TEST_F(ShortcutsTest, NoShortcutWithoutNameOrTarget) {
  std::string group = "Ostrevo";
  bool allUsers = true;
  // fCreateShellLink returns 0 for an empty target or name before it builds a launcher. This call
  // also turns group into ".\Ostrevo", which the next call accepts unchanged.
  EXPECT_FALSE(folders_.Win_CreateShortCutSTKit(group, "", "", "Quorvin", allUsers, true));
  EXPECT_FALSE(folders_.Win_CreateShortCutSTKit(group, SuitePath("Quorvin.exe"), "", "", allUsers, true));
  // Looks for the launcher and not its folder, since the method asks for the group folder before
  // it tries to make the link.
  EXPECT_FALSE(fs::exists(Path("usr/share/applications/Ostrevo/Quorvin.desktop")));
}

TEST_F(ShortcutsTest, ShortcutInAFolderKeepsAnExistingOneAndShowsTheHourglass) {
  const std::string prog = Program("Tessardo");
  QWidget form;
  // Gives the form a cursor of its own, so the method must put this one back; a form without one
  // gets unsetCursor instead.
  form.setCursor(Qt::PointingHandCursor);
  std::string target = ospath::SuiteForm(Path("home/Escritorio"));
  EXPECT_TRUE(folders_.Win_CreateShortCut(&form, SuitePath("Tessardo.exe"), target, "Editor"));
  EXPECT_EQ(target, ospath::SuiteForm(Path("home/Escritorio")) + "\\");  // written back
  EXPECT_EQ(form.cursor().shape(), Qt::PointingHandCursor);
  const std::string file = Path("home/Escritorio/Editor.desktop");
  // Just the program: Win_CreateShortCut passes no arguments on.
  EXPECT_EQ(Launcher(file).exec, std::vector<std::string>{prog});

  // The second call finds one of that name and leaves it as it is.
  Write(file, "[Desktop Entry]\nExec=mine\n");
  // A null form skips all cursor handling. The target already ends in "\" from the first call and
  // gets no second one.
  EXPECT_TRUE(folders_.Win_CreateShortCut(nullptr, SuitePath("Tessardo.exe"), target, "Editor"));
  EXPECT_EQ(Read(file), "[Desktop Entry]\nExec=mine\n");

  // A file that is not there makes no shortcut, and that is no failure.
  EXPECT_TRUE(folders_.Win_CreateShortCut(&form, SuitePath("Falta.exe"), target, "Falta"));
  EXPECT_FALSE(fs::exists(Path("home/Escritorio/Falta.desktop")));
  EXPECT_FALSE(form.testAttribute(Qt::WA_SetCursor) && form.cursor().shape() == Qt::WaitCursor);
}

// Shortcuts, groups and log-on programs named with every odd character,
// to programs in folders of such names: GLib reads every entry and the
// group's sub-menu name back as they were, and its launcher starts the
// program from its folder with its arguments.
TEST_F(ShortcutsTest, EntriesOfEveryNameStartTheProgramAsGLibReadsThem) {
  if (!testing_support::GlibReaderAvailable()) GTEST_SKIP() << "python3-gi is not installed";
  int n = 0;
  for (const std::string& name : testing_support::OddRecordNames()) {
    const std::string suite = win1252::FromUtf8(name);
    // Leaves out names that Windows-1252 cannot hold, which show by not surviving the conversion
    // and back. A backslash would split the group into nested folders and become "_" in the file
    // name.
    if (win1252::ToUtf8(suite) != name || name.find('\\') != std::string::npos) continue;
    SCOPED_TRACE(name);
    // GLib takes no entry whose program path holds "%" (it looks for the
    // program before undoing "%%").
    std::string folderName = std::to_string(++n) + " " + name;
    // Ends because the replacement contains no "%". Only the folder is changed; the group and the
    // shortcut keep the odd name.
    for (size_t at; (at = folderName.find('%')) != std::string::npos;) folderName.replace(at, 1, "pct");
    const std::string folder = suite_ + "/" + folderName;
    fs::create_directories(folder);
    testing_support::WriteArgvRecorder(folder + "/Prog");
    const std::string suiteProgram = ospath::SuiteForm(folder) + "\\Prog.exe";
    // The first goes to the log-on programs; the others to a group of its
    // name.
    std::string group = n == 1 ? "Inicio" : suite;
    bool allUsers = false;
    ASSERT_TRUE(
        folders_.Win_CreateShortCutSTKit(group, suiteProgram, "uno \"dos  tres\"", suite, allUsers, true));
    const std::string entry = n == 1
                                  ? Path("home/.config/autostart/" + name + ".desktop")
                                  : Path("home/.local/share/applications/" + name + "/" + name + ".desktop");
    // Each round records its arguments in a file of its own, so a record from an earlier round
    // cannot pass for this one.
    const auto r = testing_support::ReadDesktopEntry(entry, "-", Path("argv" + std::to_string(n)));
    ASSERT_TRUE(r.ok) << r.error << "\n" << Read(entry);
    EXPECT_EQ(r["Name"], name);
    EXPECT_EQ(r["Path"], folder);
    EXPECT_EQ(r.argv, (std::vector<std::string>{folder + "/Prog", "uno", "dos  tres"})) << Read(entry);
    const std::string text = Read(entry);
    // One line for the header and one for each key: a line break in a name that was written raw
    // would add a line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(r.keys.size()) + 1) << text;
    // The log-on group gets no sub-menu, so this round has no desktop-directories folder to walk
    // through.
    if (n == 1) continue;
    int directories = 0;
    for (const auto& e : fs::directory_iterator(Path("home/.local/share/desktop-directories"))) {
      const auto d = testing_support::ReadDesktopEntry(e.path().string());
      ASSERT_TRUE(d.ok) << d.error << "\n" << Read(e.path().string());
      // Exactly these two keys, so nothing in the group's name was read as a further entry.
      EXPECT_EQ(d.KeyNames(), (std::vector<std::string>{"Type", "Name"}));
      EXPECT_EQ(d["Name"], name);
      ++directories;
    }
    EXPECT_EQ(directories, 1);
    // Emptied for the next round, which again expects exactly one file here.
    fs::remove_all(Path("home/.local/share/desktop-directories"));
  }
}

TEST(DesktopEntry, ExecArgumentsAndNamesSurviveTheRoundTrip) {
  // Covers a bare program, an empty argument that must not vanish, and characters with a meaning
  // of their own in an Exec line, such as "%", "$", backquotes, backslashes and quotes.
  const std::vector<std::vector<std::string>> cases = {
      {"/opt/x/prog"},
      {"/opt/Suite Ostrevo/prog", "a b", ""},
      {"/p", "50%", "$HOME", "`x`", "back\\slash", "say \"hi\"", "semi;colon", "tab\there"},
  };
  for (const auto& exec : cases) {
    // The leading space and the line break in the name would be lost or end the line if they were
    // written raw.
    DesktopLauncher l{" Nombre\ncon l\xC3\xADnea", exec, "/opt/Suite Ostrevo", "X-Ostrevo-A;"};
    const std::string text = FormatLauncher(l).value_or("");
    // The last case holds a tab in an argument, which has to be written escaped and still come
    // back as a tab.
    EXPECT_EQ(text.find('\t'), std::string::npos);
    auto back = ParseLauncher(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(back->name, l.name);
    EXPECT_EQ(back->exec, exec) << text;
    EXPECT_EQ(back->workDir, l.workDir);
    EXPECT_EQ(back->categories, l.categories);
  }
  // "%" starts a field code in Exec, so "50%" is written "50%%". The empty working folder and
  // categories produce no lines at all.
  EXPECT_EQ(FormatLauncher({"Q", {"/opt/q", "50%"}, "", ""}).value_or(""),
            "[Desktop Entry]\nType=Application\nName=Q\nExec=/opt/q 50%%\nTerminal=false\n");
  // Text without a "[Desktop Entry]" group is refused even though it has an Exec key; the next
  // case has the group but no Exec and is refused too.
  EXPECT_FALSE(ParseLauncher("[Other]\nExec=x\n").has_value());
  EXPECT_FALSE(ParseLauncher("[Desktop Entry]\nName=x\n").has_value());
}

}  // namespace
