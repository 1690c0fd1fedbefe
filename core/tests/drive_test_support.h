#pragma once
// Helpers of the record-file, shell and system tests: a scratch folder
// mapped as drive C:.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/os_path.h"
#include "ini_test_support.h"  // Slurp, Spit
#include "test_support.h"

// The scratch folder is "C:\"; `extraDrives` adds more ("A=/x;D=/y").
class DriveTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::string drives = "C=" + dir_.string();
    if (!ExtraDrives().empty()) drives += ";" + ExtraDrives();
    ::setenv("OSTREVO_DRIVES", drives.c_str(), 1);
    ospath::ReloadMaps();
  }
  void TearDown() override {
    ::unsetenv("OSTREVO_DRIVES");
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }
  virtual std::string ExtraDrives() const { return {}; }
  // Writes a file below the scratch folder, making its folders.
  void Make(const std::string& rel, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary) << bytes;
  }
};
