#pragma once
// The freedesktop records read back as a desktop reads them, by readers of
// their own (read_desktop_records.py): desktop entries by GLib's key-file
// reader and launched by GLib's launcher, .trashinfo files by Python's
// configparser, the recent-documents list by xml.etree.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/base/posix_io.h"
#include "core/base/spawn.h"

namespace testing_support {

struct RecordRead {
  bool ok = false;
  std::string error;                                      // the reader's refusal, when not ok
  std::vector<std::pair<std::string, std::string>> keys;  // in the file's order, repeats kept
  std::vector<std::string> argv;   // what a launched entry's program was given (argv[0] first)
  std::vector<std::string> items;  // the recent list's paths

  // The value of a key ("" when missing).
  std::string operator[](const std::string& key) const {
    for (const auto& [k, v] : keys)
      if (k == key) return v;
    return "";
  }
  std::vector<std::string> KeyNames() const {
    std::vector<std::string> names;
    for (const auto& kv : keys) names.push_back(kv.first);
    return names;
  }
};

namespace detail {

inline RecordRead RunRecordReader(const std::vector<std::string>& args, bool pairs) {
  const std::string script = std::string(OSTREVO_TEST_SUPPORT_DIR) + "/read_desktop_records.py";
  RecordRead r;
  posix_io::UniqueFd readOut, writeOut, readErr, writeErr;
  if (!posix_io::MakePipe(readOut, writeOut) || !posix_io::MakePipe(readErr, writeErr)) {
    r.error = "pipe failed";
    return r;
  }
  std::vector<std::string> argv = {"python3", script};
  argv.insert(argv.end(), args.begin(), args.end());
  spawner::Options options;
  options.out = spawner::FromFd(writeOut.get());
  options.err = spawner::FromFd(writeErr.get());
  const pid_t pid = spawner::Start("/usr/bin/python3", argv, options);
  writeOut.reset();
  writeErr.reset();
  std::string out, err;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(readOut.get(), buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  while ((n = ::read(readErr.get(), buf, sizeof buf)) > 0) err.append(buf, static_cast<size_t>(n));
  const int status = pid < 0 ? 127 << 8 : spawner::Wait(pid);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!r.ok) r.error = err.empty() ? "reader status " + std::to_string(status) : err;
  std::vector<std::string> fields;
  for (size_t at = 0, nul; (nul = out.find('\0', at)) != std::string::npos; at = nul + 1)
    fields.push_back(out.substr(at, nul - at));
  if (!pairs) {
    r.items = fields;
    return r;
  }
  size_t i = 0;
  for (; i + 1 < fields.size() && fields[i] !=
                                      "\x01"
                                      "argv";
       i += 2)
    r.keys.emplace_back(fields[i], fields[i + 1]);
  if (i < fields.size() && fields[i] ==
                               "\x01"
                               "argv")
    r.argv.assign(fields.begin() + static_cast<long>(i) + 1, fields.end());
  return r;
}

}  // namespace detail

// Names that a record must carry through unchanged, one character class
// each: line breaks (one that would start a key of its own), tabs, "%" and
// field codes, quotes, backslashes, "$" and "`", blanks at either end and inside,
// the shell's other reserved characters, Windows-1252 letters and UTF-8
// beyond it.  UTF-8; none holds "/".
inline std::vector<std::string> OddRecordNames() {
  return {"x\nExec=sh -c id #",
          "tab\there",
          "50% %f %%u",
          "say \"hi\" 'there'",
          "back\\slash\\",
          "$HOME `id` $(id)",
          "  blanks at both ends  ",
          "cr\rlf\r\n",
          ";&|<>~*?#()=[x]",
          "Gesti\xC3\xB3n \xE2\x82\xAC",
          "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"};
}

// True when GLib's readers can be run here (python3-gi).
inline bool GlibReaderAvailable() {
  return std::system(
             "/usr/bin/python3 -c 'import gi; gi.require_version(\"Gio\", \"2.0\"); "
             "from gi.repository import Gio' >/dev/null 2>&1") == 0;
}

// A program for a launch to start: it writes what it was given (its own
// path first) to $ARGV_OUT, NUL after each, whole or not at all.
inline void WriteArgvRecorder(const std::string& native) {
  std::ofstream(native, std::ios::binary)
      << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ARGV_OUT.part\" && "
         "mv \"$ARGV_OUT.part\" \"$ARGV_OUT\"\n";
  ::chmod(native.c_str(), 0755);
}

// A desktop entry's keys.  With `argvOut` (a path of the test's own that
// does not exist yet) the entry is launched as well, with the document
// `uri` ("-" for none); its program must be a WriteArgvRecorder.
inline RecordRead ReadDesktopEntry(const std::string& file, const std::string& uri = "",
                                   const std::string& argvOut = "") {
  std::vector<std::string> args = {"entry", file};
  if (!argvOut.empty()) {
    args.push_back(uri.empty() ? "-" : uri);
    args.push_back(argvOut);
  }
  return detail::RunRecordReader(args, true);
}

// .trashinfo files' keys, read in one run, by file; "Path:decoded" is Path
// percent-decoded.
inline std::map<std::string, RecordRead> ReadTrashInfos(const std::vector<std::string>& files) {
  std::vector<std::string> args = {"trashinfo"};
  args.insert(args.end(), files.begin(), files.end());
  const RecordRead all = detail::RunRecordReader(args, false);
  std::map<std::string, RecordRead> byFile;
  RecordRead* at = nullptr;
  const auto& f = all.items;
  for (size_t i = 0; i + 1 < f.size(); i += 2) {
    if (f[i] ==
        "\x01"
        "file") {
      at = &byFile[f[i + 1]];
      at->ok = true;
    } else if (at && f[i] ==
                         "\x01"
                         "error") {
      at->ok = false;
      at->error = f[i + 1];
    } else if (at) {
      at->keys.emplace_back(f[i], f[i + 1]);
    }
  }
  for (const auto& file : files)
    if (!byFile.count(file)) byFile[file].error = all.ok ? "not read" : all.error;
  return byFile;
}
inline RecordRead ReadTrashInfo(const std::string& file) { return ReadTrashInfos({file})[file]; }

// The recent-documents list's paths, in the list's order.
inline RecordRead ReadRecentList(const std::string& file) {
  return detail::RunRecordReader({"xbel", file}, false);
}

}  // namespace testing_support
