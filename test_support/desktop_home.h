/*
 * Swaps environment variables for the length of one test: SetUp and the tests change them through
 * Set, which notes what was there before, and TearDown plays those notes back.
 */
#pragma once
// A scratch home for the desktop-folder tests: $HOME, the $XDG_* folders
// and $TMPDIR point inside the test's folder while it runs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

class DesktopHomeTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Set("HOME", Path("home"));
    Set("XDG_DATA_HOME", Path("home/.local/share"));
    Set("XDG_CONFIG_HOME", Path("home/.config"));
    Set("XDG_CACHE_HOME", Path("home/.cache"));
    Set("XDG_STATE_HOME", Path("home/.local/state"));
    // The machine's own /usr/share stays second in the search, so a lookup can still find
    // installed files that the scratch folder lacks.
    Set("XDG_DATA_DIRS", Path("usr/share") + ":/usr/share");
    Set("XDG_CONFIG_DIRS", Path("etc/xdg"));
    Set("TMPDIR", Path("tmp") + "/");
    // Only the home folder is made here; the folders below it and the other paths set above are
    // just named.
    std::filesystem::create_directories(Path("home"));
  }
  void TearDown() override {
    for (const auto& [name, old] : saved_) {
      if (old)
        ::setenv(name.c_str(), old->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    TempDirTest::TearDown();
  }
  // Only the first call for a name saves the old value: HOME set from "/root" to "/a" and then to
  // "/b" still goes back to "/root".
  void Set(const std::string& name, const std::string& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  static std::string Read(const std::string& native) { return ReadBytes(native); }
  static void Write(const std::string& native, const std::string& bytes) { WriteBytes(native, bytes); }

 private:
  // An empty optional marks a variable that was not set, which TearDown removes again; one that
  // was set but empty gets its "" back.
  std::map<std::string, std::optional<std::string>> saved_;
};
