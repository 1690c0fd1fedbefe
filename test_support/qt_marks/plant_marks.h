#pragma once
// The plugins of test_support/qt_marks, planted where a test wants them:
// each kind of plugin folder Qt looks in, and a copy of that kind's marking
// plugin in a folder of that name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

inline const std::vector<std::string>& QtPluginKinds() {
  static const std::vector<std::string> kinds = {
      "platforms",         "platformthemes", "platforminputcontexts", "generic",          "styles",
      "xcbglintegrations", "iconengines",    "imageformats",          "accessiblebridge", "accessible"};
  return kinds;
}

// Copies the marking plugins of those kinds into `folder`/<kind>/, a
// folder of its own each (never through a link, which could lead into
// Qt's installed folders).
inline void PlantMarks(const std::filesystem::path& folder, const std::vector<std::string>& kinds) {
  namespace fs = std::filesystem;
  for (const std::string& kind : kinds) {
    fs::create_directories(folder / kind);
    ASSERT_FALSE(fs::is_symlink(folder / kind)) << folder / kind;
    const std::string file = "libmark_" + kind + ".so";
    fs::copy_file(fs::path(OSTREVO_MARK_PLUGINS) / kind / file, folder / kind / file);
  }
}

}  // namespace testing_support
