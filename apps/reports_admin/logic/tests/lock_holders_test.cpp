// Every holder of a shared file's lock (the service-number taker, the named
// settings, the per-user store and the user list), stopped while it holds
// the lock, its folder renamed and a copy put in its place: the other
// folder's file is left to whoever locks it there, and the holder fails its
// step or makes it in the folder whose lock it holds: no step is lost and
// no number is given twice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apps/reports_admin/logic/user_database.h"
#include "core/base/adds_error.h"
#include "core/base/posix_io.h"
#include "core/files/os_path.h"
#include "core/ini/adds_ini.h"
#include "core/ini/ini_user_store.h"
#include "suite_data/service_number.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Holder {
  const char* name;
  const char* file;  // the file the holder locks, in the suite folder
  std::string seed;  // its content to begin with
  // One step of the holder in the folder (a native path), marked `tag`:
  // "ok", the number taken, or what it said when it failed.
  std::function<std::string(const std::string& folder, const std::string& tag)> step;
  // The text a step marked `tag` leaves in the file (empty: numbers, which
  // are checked for being given once).
  std::function<std::string(const std::string& tag)> mark;
};

std::vector<Holder> Holders() {
  const std::string today = "[Servicio]\r\nUltimo Prefijo=19990101\r\nUltimo Numero=000\r\n";
  return {
      {"service numbers", "Contadores.ini", today,
       [](const std::string& folder, const std::string&) {
         std::string base = ospath::SuiteForm(folder) + "\\";
         try {
           return ModOstrevo::NextServiceNumber(base);
         } catch (const AddsError& e) {
           return std::string(e.what());
         }
       },
       nullptr},
      // The named settings live in the current folder of the program.
      {"named settings", "registro.cfg", "",
       [](const std::string& folder, const std::string& tag) {
         std::error_code ec;
         fs::current_path(folder, ec);
         AddsIni settings;
         return std::string(settings.Var_VariableSet("Clave" + tag, "1") ? "ok" : "failed");
       },
       [](const std::string& tag) { return "Clave" + tag + "=1"; }},
      {"per-user store", "Pellamar", "",
       [](const std::string& folder, const std::string& tag) {
         FileUserSettingsStore store(folder);
         return std::string(store.SaveSetting("Pellamar", "Ventana", "Clave" + tag, "1") ? "ok" : "failed");
       },
       [](const std::string& tag) { return "Clave" + tag + "=1"; }},
      {"user list", "usuarios.dat", "",
       [](const std::string& folder, const std::string& tag) {
         userdb::UserDatabase users;
         if (users.Open(folder + "/usuarios.dat") != userdb::Result::Ok) return std::string("unreadable");
         const userdb::Result r = users.DefineRight("Derecho" + tag, "d");
         return std::string(r == userdb::Result::Ok ? "ok" : "failed " + std::to_string(static_cast<int>(r)));
       },
       [](const std::string& tag) { return "R\tDerecho" + tag + "\t"; }},
  };
}

// A holder's steps one after another in a child process, until it is told
// to stop: each step's tag and result come back a line each.
class RepeatedSteps {
 public:
  RepeatedSteps(const Holder& h, const std::string& folder) {
    posix_io::UniqueFd quitRead, outWrite;
    if (!posix_io::MakePipe(quitRead, quit_) || !posix_io::MakePipe(out_, outWrite)) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      quit_.reset();
      out_.reset();
      ::fcntl(quitRead.get(), F_SETFL, O_NONBLOCK);
      for (int i = 0;; ++i) {
        char c = 0;
        if (::read(quitRead.get(), &c, 1) == 1) break;
        const std::string line =
            "A" + std::to_string(i) + " " + h.step(folder, "A" + std::to_string(i)) + "\n";
        if (::write(outWrite.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
          ::_exit(1);
      }
      ::_exit(0);
    }
  }
  ~RepeatedSteps() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // Tells it to stop after the step it is at, lets it go on when stopped,
  // and gives back every line it wrote.
  std::vector<std::string> Finish() {
    (void)!::write(quit_.get(), "q", 1);
    ::kill(pid_, SIGCONT);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out_.get(), buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    int status = 0;
    reaped_ = ::waitpid(pid_, &status, 0) == pid_;
    EXPECT_TRUE(reaped_ && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  posix_io::UniqueFd quit_, out_;
};

class LockHoldersTest : public TempDirTest {};

}  // namespace

TEST_F(LockHoldersTest, AHolderStoppedWhileItsFolderIsSwappedLosesNoStepAndGivesNoNumberTwice) {
  std::mt19937 rng(std::random_device{}());
  for (const Holder& h : Holders()) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(h.name) + ", round " + std::to_string(round));
      const std::string top = Path(std::string(h.name) + std::to_string(round));
      const std::string folder = top + "/suite", old = top + "/suite.viejo";
      fs::create_directories(folder);
      if (!h.seed.empty()) WriteBytes(folder + "/" + h.file, h.seed);
      RepeatedSteps holder(h, folder);
      ASSERT_GT(holder.pid(), 0);
      // The holder is stopped at a moment when it holds the lock: its lock
      // file stays locked while it is stopped.
      std::string lck;
      posix_io::UniqueFd probe;
      bool caught = false;
      for (int attempt = 0; attempt < 20000 && !caught; ++attempt) {
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
        if (!probe) {
          std::error_code ec;
          // The lock file of the data file's own name, not the hidden one
          // of its spelling beside it.
          for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == ".lck" && e.path().filename().string()[0] != '.')
              lck = e.path().string();
          if (lck.empty()) continue;
          probe.reset(::open(lck.c_str(), O_RDONLY | O_CLOEXEC));
          if (!probe) continue;
        }
        if (::flock(probe.get(), LOCK_EX | LOCK_NB) == 0) {
          ::flock(probe.get(), LOCK_UN);
          continue;
        }
        ::kill(holder.pid(), SIGSTOP);
        int status = 0;
        ASSERT_EQ(::waitpid(holder.pid(), &status, WUNTRACED), holder.pid());
        if (::flock(probe.get(), LOCK_EX | LOCK_NB) == 0) {
          ::flock(probe.get(), LOCK_UN);
          ::kill(holder.pid(), SIGCONT);
          continue;
        }
        caught = true;
      }
      ASSERT_TRUE(caught) << "the holder was never stopped while it held the lock";
      const std::string data = lck.substr(lck.rfind('/') + 1, lck.size() - lck.rfind('/') - 5);
      fs::rename(folder, old);
      fs::create_directories(folder);
      for (const auto& e : fs::directory_iterator(old))
        if (e.path().filename() == data) fs::copy_file(e.path(), folder + "/" + data);
      // A holder stopped after its save and before it let go: the copy
      // carries its step already, which is then made in the renamed
      // folder, not again.
      const std::string copied = ReadBytes(folder + "/" + data);
      testing_support::ChildRun how;
      how.limit = std::chrono::seconds(30);
      const std::string second =
          testing_support::RunInChild([&] { return h.step(folder, "B"); }, how).value_or("never ended");
      const std::vector<std::string> lines = holder.Finish();
      ASSERT_FALSE(lines.empty());
      const std::string last = lines.back();  // the step it was stopped in
      if (h.mark) {
        // The other's step stands; the holder's is made once, in the folder
        // whose lock it held (the renamed one, or the new one where it took
        // the lock again), or not at all when it failed.
        EXPECT_EQ(second, "ok");
        const std::string now = ReadBytes(folder + "/" + data), renamed = ReadBytes(old + "/" + data);
        EXPECT_NE(now.find(h.mark("B")), std::string::npos)
            << "the stopped holder wrote over the other's step";
        const std::string tag = last.substr(0, last.find(' '));
        const bool ok = last.substr(last.find(' ') + 1) == "ok";
        const bool carried = copied.find(h.mark(tag)) != std::string::npos;
        const int made = (!carried && now.find(h.mark(tag)) != std::string::npos) +
                         (renamed.find(h.mark(tag)) != std::string::npos);
        EXPECT_EQ(made, ok ? 1 : 0) << last;
      } else {
        // Every number the holder gave and the other's are given once.
        std::multiset<std::string> numbers{second};
        for (const std::string& l : lines) {
          const std::string n = l.substr(l.find(' ') + 1);
          if (n.rfind("No se pudo ", 0) == 0) continue;
          numbers.insert(n);
        }
        EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size())
            << "a number was given twice: " << last << ", the other took " << second;
      }
    }
  }
}
