#pragma once
// Helpers shared by the core tests: a scratch folder per test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ostrevo-test-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    oldCwd_ = std::filesystem::current_path();
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd_);
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  // Native path inside the scratch folder.
  std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }
  void Chdir() const { std::filesystem::current_path(dir_); }

  std::filesystem::path dir_;
  std::filesystem::path oldCwd_;
};
