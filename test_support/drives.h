#pragma once
// Scratch folders reachable through the suite's drive letters and shares
// (OSTREVO_DRIVES, OSTREVO_SHARES), for the record-file, shell and system
// tests.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/files/os_path.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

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
  void Make(const std::string& rel, const std::string& bytes) { WriteBytes(Path(rel), bytes); }
};

// The scratch folder as the drive "C:" and the share "\\server\share" (its
// folder "unc").
class MappedDriveTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory(Path("unc"));
    ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string()).c_str(), 1);
    ::setenv("OSTREVO_SHARES", ("server/share=" + Path("unc")).c_str(), 1);
    ospath::ReloadMaps();
  }
  void TearDown() override {
    ::unsetenv("OSTREVO_DRIVES");
    ::unsetenv("OSTREVO_SHARES");
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }
  void Touch(const std::string& rel) { std::ofstream(Path(rel)) << "x"; }
};
