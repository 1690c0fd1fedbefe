/*
 * Reads process details from /proc, where each folder with a numeric name is a process. A process
 * can end between Ids and a later call, so ExecutableOf and OwnerOf answer with nothing when its
 * entry cannot be read.
 */
#include "core/base/process_table.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/base/posix_io.h"

namespace processes {
namespace {

constexpr std::string_view kDeleted = " (deleted)";

std::string Entry(int pid, const char* name) { return "/proc/" + std::to_string(pid) + "/" + name; }

bool AllDigits(std::string_view s) {
  // all_of is true for an empty text, hence the separate test.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<int> Ids() {
  std::vector<int> ids;
  posix_io::DirHandle proc("/proc");
  while (const dirent* e = proc.Next()) {
    if (AllDigits(e->d_name)) ids.push_back(std::atoi(e->d_name));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::optional<Executable> ExecutableOf(int pid) {
  std::error_code ec;
  const auto target = std::filesystem::read_symlink(Entry(pid, "exe"), ec);
  if (ec) return std::nullopt;
  Executable exe{target.string()};
  if (exe.path.size() > kDeleted.size() && exe.path.ends_with(kDeleted)) {
    exe.path.resize(exe.path.size() - kDeleted.size());
    exe.deleted = true;
  }
  return exe;
}

std::optional<uid_t> OwnerOf(int pid) {
  std::ifstream status(Entry(pid, "status"));
  std::string line;
  while (std::getline(status, line)) {
    // "Uid:" then the real, effective, saved and file-system ids.
    if (line.rfind("Uid:", 0) != 0) continue;
    // Skips the four characters of "Uid:". strtoul passes over the tab and stops after the first
    // number, the real id: "Uid:", tab, "1000", tab, "1001" gives 1000.
    const char* start = line.c_str() + 4;
    char* end = nullptr;
    const unsigned long uid = std::strtoul(start, &end, 10);
    if (end == start) return std::nullopt;
    return static_cast<uid_t>(uid);
  }
  return std::nullopt;
}

}  // namespace processes
