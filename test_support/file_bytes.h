#pragma once
// Whole files as bytes, exactly as on disk, and the test folder's fixtures.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The whole file; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the file with `bytes`, making its folders first.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream(path, std::ios::binary) << bytes;
}

#ifdef OSTREVO_FIXTURES
// A file of the calling test folder's fixtures/.
inline std::string FixturePath(const std::string& name) { return std::string(OSTREVO_FIXTURES) + "/" + name; }
inline std::string Fixture(const std::string& name) { return ReadBytes(FixturePath(name)); }
#endif
