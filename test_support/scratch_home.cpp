// Linked into every test program: before main runs, HOME and the XDG
// folders point into a scratch folder of this process, so that nothing a
// test runs (the per-user settings store, Qt's own dialogs and caches, a
// program it starts) writes into the user's home.  The folder goes when
// the program ends.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class ScratchHome {
 public:
  ScratchHome() {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostrevo-home-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    owner_ = ::getpid();
    setenv("HOME", dir_.c_str(), 1);
    const struct {
      const char* var;
      const char* sub;
    } folders[] = {{"XDG_CONFIG_HOME", "/.config"},
                   {"XDG_DATA_HOME", "/.local/share"},
                   {"XDG_CACHE_HOME", "/.cache"},
                   {"XDG_STATE_HOME", "/.local/state"},
                   {"XDG_RUNTIME_DIR", "/runtime"}};
    for (const auto& f : folders) {
      const std::string path = dir_ + f.sub;
      std::error_code ec;
      std::filesystem::create_directories(path, ec);
      setenv(f.var, path.c_str(), 1);
    }
    // Qt refuses a runtime folder that others may read.
    ::chmod((dir_ + "/runtime").c_str(), 0700);
  }
  ~ScratchHome() {
    // A forked child that exits leaves its parent's folder alone.
    if (dir_.empty() || ::getpid() != owner_) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
  pid_t owner_ = 0;
};

const ScratchHome scratchHome;

}  // namespace
