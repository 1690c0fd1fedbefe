// Folder paths and listings, and file names that do not clash.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>

#include "core/files/adds_file.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"

namespace {

bool EndsInSeparator(const std::string& s) { return !s.empty() && (s.back() == '\\' || s.back() == '/'); }

}  // namespace

int AddsFile::Disk_CrearRutaDirectorios(std::string completeDirectory) {
  std::string path = completeDirectory;
  for (char& c : path)
    if (c == '/') c = '\\';
  if (path.empty() || path.back() != '\\') path += '\\';

  // The root is never created by itself.
  std::string root, rest;
  size_t unc = path.find("\\\\");
  if (path.find(':') != std::string::npos) {
    size_t cut = path.find('\\') + 1;
    root = path.substr(0, cut);
    rest = path.substr(cut);
  } else if (unc != std::string::npos) {
    size_t server = path.find('\\', unc + 2);
    size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
    size_t cut = share == std::string::npos ? path.size() : share + 1;
    root = path.substr(unc, cut - unc);
    rest = path.substr(cut);
  } else if (path[0] == '\\') {
    root = "\\";
    rest = path.substr(1);
  } else {
    rest = path;
  }

  int levels = 0;
  std::string grown = root;
  size_t from = 0;
  while (from < rest.size()) {
    size_t end = rest.find('\\', from);
    std::string level = rest.substr(from, end - from + 1);
    from = end + 1;
    if (level == "\\") continue;
    grown += level;
    ++levels;
    std::string native = ospath::Native(grown);
    if (native.empty()) continue;  // an unmapped drive or share: nothing to create
    if (::mkdir(native.c_str(), 0777) != 0 && errno != EEXIST && !osfile::IsDir(grown)) {
      ::mkdir(native.c_str(), 0777);  // one more try, then go on with the deeper levels
    }
  }
  return levels;
}

int AddsFile::File_ContarArchivos(std::string& sSourcePath, const std::string& sFileMask) {
  File_ContarArchivos_Lista.clear();
  if (!sSourcePath.empty() && !EndsInSeparator(sSourcePath)) sSourcePath += '\\';

  std::string full = sSourcePath + sFileMask;
  size_t slash = full.find_last_of("\\/");
  std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
  std::string mask = slash == std::string::npos ? full : full.substr(slash + 1);
  if (mask.empty()) return 0;

  // An empty folder lists the working folder.
  std::string native = ".";
  if (!folder.empty()) {
    native = ospath::Native(folder);
    if (native.empty()) return 0;
  }
  bool exact = mask.find_first_of("*?") == std::string::npos;
  for (const auto& entry : ospath::MaskEntries(ospath::ListFolder(native), mask)) {
    if (exact) {
      // An exact name finds one entry, as on the control room's file
      // system; where names differ only in case, the one written as asked.
      if (File_ContarArchivos_Lista.empty() || entry.name == mask) File_ContarArchivos_Lista = {entry.name};
      continue;
    }
    File_ContarArchivos_Lista.push_back(entry.name);
  }
  return static_cast<int>(File_ContarArchivos_Lista.size());
}

std::string AddsFile::File_RandomFileName(const std::string& DefaultExtension) {
  static std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::string name;
  for (int i = 0; i < 8; ++i) name += static_cast<char>(letter(rng));
  std::string ext =
      !DefaultExtension.empty() && DefaultExtension[0] == '.' ? DefaultExtension.substr(1) : DefaultExtension;
  return name + "." + ext;
}

std::string AddsFile::File_RandomFileName(const std::string& DefaultExtension, std::string& PathFile) {
  if (!EndsInSeparator(PathFile)) PathFile += '\\';
  for (;;) {
    std::string name = File_RandomFileName(DefaultExtension);
    std::string folder = PathFile;
    if (File_ContarArchivos(folder, name) == 0) return name;
  }
}

std::string AddsFile::File_FileNameFromDateTime() {
  // Seconds and hundredths from one reading of the clock, so the digits
  // never mix two different seconds.
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  if (ms < 0) ms += 1000;
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms / 10));
  return buf;
}
