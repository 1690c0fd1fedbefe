#pragma once
// A stand-in for the desktop's document opener (xdg-open) on PATH, for
// tests of what a program does when a document it opens is or is not
// shown.  The stand-in writes the path it was given into a file and ends
// with the status the test chose; with no body, PATH holds no opener at all.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace testing_support {

class StandInOpener {
 public:
  // `folder`: a scratch folder of the test's; `body`: the script's last
  // line ("exit 0", "exit 3"), or nullopt for a PATH without any opener.
  StandInOpener(const std::filesystem::path& folder, std::optional<std::string> body)
      : seen_(folder / "abierto") {
    if (const char* p = std::getenv("PATH")) oldPath_ = p;
    std::filesystem::create_directories(folder);
    std::filesystem::remove(seen_);
    if (body) {
      const auto script = folder / "xdg-open";
      // Written aside and renamed, so that a reader never finds the file
      // made but still empty.
      std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen_.string() << ".part' && /bin/mv '"
                            << seen_.string() << ".part' '" << seen_.string() << "'\n"
                            << *body << "\n";
      std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    setenv("PATH", folder.c_str(), 1);
  }
  ~StandInOpener() { setenv("PATH", oldPath_.c_str(), 1); }
  StandInOpener(const StandInOpener&) = delete;
  StandInOpener& operator=(const StandInOpener&) = delete;

  bool Called() const { return std::filesystem::exists(seen_); }
  // The path the opener was handed.
  std::string Opened() const {
    std::ifstream in(seen_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path seen_;
  std::string oldPath_;
};

}  // namespace testing_support
