/*
 * Checks the paths a SpecialFolders object collects when it is constructed and how
 * GetFolderLocation reports a folder it cannot give. A test that needs its own user-dirs file or
 * environment sets that up first and constructs the object afterwards, because later changes would
 * not reach the stored paths. Expected paths are built from the test home and turned into suite
 * form, so they compare directly with what the getters return.
 */
#include "apps/network_agent/shell_folders/shell_folders.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/files/os_path.h"
#include "test_support/desktop_home.h"

namespace {

// One call of Error, copied, since the callback receives its texts only by reference and the
// checks run after it has returned.
struct Raised {
  int32_t code;
  std::string text, source;
};

class SpecialFoldersTest : public DesktopHomeTest {
 protected:
  std::string Suite(const std::string& rel) const { return ospath::SuiteForm(Path(rel)); }
};

TEST_F(SpecialFoldersTest, FoldersComeFromTheUserDirsAndTheXdgFolders) {
  // Covers both ways of giving a folder: one entry starts with $HOME, the other is a full path
  // outside the home.
  Write(Path("home/.config/user-dirs.dirs"),
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n"
        "XDG_TEMPLATES_DIR=\"" +
            Path("plantillas") + "\"\n");
  SpecialFolders f;
  const std::pair<std::string, std::string> cases[] = {
      {f.Desktop(), Suite("home/Escritorio")},
      {f.Templates(), Suite("plantillas")},
      {f.Documents(), Suite("home")},  // not in the file: the home folder
      {f.StartMenuPrograms(), Suite("home/.local/share/applications")},
      {f.StartMenu(), Suite("home/.local/share/applications")},
      {f.StartUp(), Suite("home/.config/autostart")},
      {f.AlternateStartUp(), Suite("home/.config/autostart")},
      {f.ApplicationData(), Suite("home/.config")},
      {f.InternetCache(), Suite("home/.cache")},
      {f.History(), Suite("home/.local/state")},
      {f.CommonStartMenuPrograms(), Suite("usr/share/applications")},
      {f.CommonStartMenu(), Suite("usr/share/applications")},
      {f.CommonStartUp(), Suite("etc/xdg/autostart")},
      {f.CommonAlternateStartUp(), Suite("etc/xdg/autostart")},
      {f.WindowsTemporary(), Suite("tmp")},  // without its final separator
      {f.ProgramFiles(), "\\opt"},
      {f.Windows(), "\\etc"},
      {f.WindowsSystem(), "\\usr\\lib"},
      // No folder of their own on this desktop.
      {f.Cookies(), ""},
      {f.Favorites(), ""},
      {f.CommonFavorites(), ""},
      {f.CommonDesktop(), ""},
      {f.SendTo(), ""},
      {f.RecentDocuments(), ""},
  };
  int i = 0;
  for (const auto& [got, want] : cases) {
    // The pairs carry no getter name, so a failure is found by its position counted from 0: trace
    // 3 is StartMenuPrograms.
    SCOPED_TRACE(i++);
    EXPECT_EQ(got, want);
  }
}

TEST_F(SpecialFoldersTest, DefaultsWithoutTheXdgVariables) {
  // HOME is not in the list, so the user's folders still lie in the test home, while the all-users
  // ones become real system paths that are only compared as text.
  for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "TMPDIR"})
    Set(v, "");
  SpecialFolders f;
  // This test writes no user-dirs file, and the desktop is then home/Desktop. In the test above
  // the file exists but lacks the documents entry, which gives the home folder itself.
  EXPECT_EQ(f.Desktop(), Suite("home/Desktop"));
  EXPECT_EQ(f.StartMenuPrograms(), Suite("home/.local/share/applications"));
  EXPECT_EQ(f.CommonStartMenuPrograms(), "\\usr\\local\\share\\applications");
  EXPECT_EQ(f.CommonStartUp(), "\\etc\\xdg\\autostart");
  EXPECT_EQ(f.WindowsTemporary(), "\\tmp");
}

TEST_F(SpecialFoldersTest, LookupFailuresRaiseErrorWithAnEmptyPath) {
  SpecialFolders f;
  std::vector<Raised> raised;
  f.Error = [&](int32_t c, const std::string& t, const std::string& s) { raised.push_back({c, t, s}); };

  // A successful lookup must leave the list empty, as the counts of 1 and 2 below rely on it.
  EXPECT_EQ(f.GetFolderLocation(16), f.Desktop());
  EXPECT_TRUE(raised.empty());

  // A folder the shell knows that has no place in the file system here.
  EXPECT_EQ(f.GetFolderLocation(33), "");
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].code, -2147221404);
  EXPECT_EQ(raised[0].text, "Failed to retrieve folder location.");
  EXPECT_EQ(raised[0].source, "SpecialFolders.GetFolderLocation");

  // A number nobody knows: the system's error text, its line end included.
  EXPECT_EQ(f.GetFolderLocation(9999), "");
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_NE(raised[1].code, 0);
  EXPECT_EQ(raised[1].source, "SpecialFolders.GetFolderLocation");
  // Three characters are the line end and at least one of message; a shorter text would also make
  // the size() - 2 below wrap round.
  ASSERT_GE(raised[1].text.size(), 3u);
  EXPECT_EQ(raised[1].text.substr(raised[1].text.size() - 2), "\r\n");
}

TEST_F(SpecialFoldersTest, SharedObjectIsOne) {
  EXPECT_EQ(&SpecialFolders::Shared(), &SpecialFolders::Shared());
}

// With 1 here Win_CreateShortCutSTKit would turn an all-users request into one for this user.
TEST_F(SpecialFoldersTest, PlatformIsTheMultiUserFamily) { EXPECT_EQ(SpecialFolders().Win_Version(), 2); }

}  // namespace
