// A scratch folder for a benchmark's files, made on first use and removed
// when the program ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace bench {

inline const std::string& ScratchFolder() {
  struct Scratch {
    Scratch() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "ostrevo-bench-XXXXXX").string();
      if (::mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~Scratch() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
  };
  static const Scratch scratch;
  return scratch.dir;
}

}  // namespace bench
