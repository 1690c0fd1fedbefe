#pragma once
// A scratch folder reachable as the drive "C:" and the share
// "\\server\share" (its folder "unc").
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/os_path.h"
#include "test_support.h"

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
