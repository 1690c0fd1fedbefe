#pragma once
// Helpers of the service data tests.
#include <string>

#include "core/adds_core.h"
#include "core/files/os_file.h"
#include "test_support/file_bytes.h"

// "12,5" or "12.5", as the running locale writes the amount.
inline std::string Dec(const std::string& whole, const std::string& decimals = "") {
  return decimals.empty() ? whole : whole + AddsCore::Win_LocaleDecimalSeparator() + decimals;
}

inline DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromParts(y, mo, d, h, mi, s);
}

// The fields of a line, each as written before its TAB, plus what follows
// the last TAB.
inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    out.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  out.push_back(line.substr(start));
  return out;
}

#include <filesystem>
#include <optional>

#include "core/files/os_path.h"
#include "suite_data/suite_config.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"

// A scratch suite folder with the data folders of a loaded configuration
// (in the suite's "\" form); the configuration is put back after the test.
class SuiteFolderTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    config_.emplace();
    root_ = ospath::SuiteForm(dir_.string()) + "\\";
    ModOstrevo::PendingFolder = root_ + "Eventos\\Nuevos\\";
    ModOstrevo::InProcessFolder = root_ + "Eventos\\Proceso\\";
    ModOstrevo::HistoryFolder = root_ + "Eventos\\Historico\\";
    ModOstrevo::BaseFolder = root_;
    ModOstrevo::PagingFolder = root_ + "Eventos\\Mensajes\\";
    ModOstrevo::CountersPerDestination = false;
    for (const char* d : {"Eventos/Nuevos", "Eventos/Proceso", "Eventos/Historico"})
      std::filesystem::create_directories(dir_ / d);
    ModOstrevo::SetProgramFolder(ospath::SuiteForm(dir_.string()));
  }
  void TearDown() override {
    config_.reset();
    TempDirTest::TearDown();
  }
  static std::string Read(const std::string& nativePath) {
    std::string s;
    osfile::ReadAll(nativePath, s);
    return s;
  }
  static void Write(const std::string& nativePath, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(nativePath).parent_path());
    ASSERT_TRUE(osfile::WriteAtomic(nativePath, content));
  }
  static std::string Today() { return AddsCore::Var_DateToString(DateTime::Now()).substr(0, 8); }

  std::string root_;  // suite form, with its final "\"

 private:
  std::optional<ConfigSnapshot> config_;
};
