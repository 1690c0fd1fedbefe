#pragma once
// The program's log in a test: while alive, the lines App_Log writes
// without a file of their own go to "Log" in the given scratch folder.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/system/adds_system.h"

namespace testing_support {

class ScratchLog {
 public:
  explicit ScratchLog(std::filesystem::path folder) : folder_(std::move(folder)) {
    AddsSystem::SetLogFolder(folder_.string());
  }
  ~ScratchLog() { AddsSystem::SetLogFolder({}); }
  ScratchLog(const ScratchLog&) = delete;
  ScratchLog& operator=(const ScratchLog&) = delete;

  // Today's log file, "Log/yyyy-mm/dd.log".
  std::filesystem::path File() const {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char rel[32];
    std::strftime(rel, sizeof rel, "Log/%Y-%m/%d.log", &tm);
    return folder_ / rel;
  }
  // Everything written so far today ("" when nothing was).
  std::string Text() const {
    std::ifstream in(File(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Whether a line "<stamp>\t<operation>\t<description>\r\n" was written.
  bool Has(const std::string& operation, const std::string& description) const {
    return Text().find("]\t" + operation + "\t" + description + "\r\n") != std::string::npos;
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace testing_support
