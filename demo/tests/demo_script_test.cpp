// scripts/demo-suite, which scripts/demo runs before it starts a program:
// the sample suite is written once and kept, so that a run goes on from
// what the last one changed; --fresh writes it again; the programs are put
// in anew every time.  scripts/demo-start, with which scripts/demo starts
// the program: in the suite folder, on the sample drives, and under the
// suite's own language when the machine is left at the C locale.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) { return ReadBytes(p.string()); }

void Write(const fs::path& p, const std::string& text) { WriteBytes(p.string(), text); }

// The script's exit status; its output goes to `out` (none when empty),
// and it runs in `env` when one is given.
int RunScript(std::vector<std::string> args, const std::string& script = "demo-suite",
              const std::string& out = "/dev/null", const std::vector<std::string>* env = nullptr) {
  args.insert(args.begin(), OSTREVO_SOURCE_DIR "/scripts/" + script);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env ? *env : std::vector<std::string>{};
  std::vector<char*> envp;
  for (auto& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DemoScript : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // A build folder of the generator and two stand-in programs.
    build_ = dir_ / "build";
    fs::create_directories(build_ / "demo");
    fs::create_symlink(OSTREVO_DEMO_PROGRAM, build_ / "demo" / "ostrevo_demo");
    Program("report_generators/mirlento/Mirlento", "uno");
    Program("reports_admin/Pellamar", "uno");
    demo_ = dir_ / "demo-suite";
    suite_ = demo_ / "C" / "Ostrevo";
  }
  void Program(const std::string& rel, const std::string& version) {
    const fs::path p = build_ / "apps" / rel;
    Write(p, "#!/bin/sh\n# " + version + "\n");
    fs::permissions(p, fs::perms::owner_all);
  }
  int Suite(const std::string& option = "") {
    std::vector<std::string> args = {build_.string(), demo_.string()};
    if (!option.empty()) args.push_back(option);
    const int rc = RunScript(args, "demo-suite", (dir_ / "said.txt").string());
    said_ = Read(dir_ / "said.txt");
    return rc;
  }
  fs::path build_, demo_, suite_;
  std::string said_;
};

TEST_F(DemoScript, WritesTheSuiteOnceKeepsWhatTheProgramsChangedAndWritesItAgainWhenFresh) {
  ASSERT_EQ(Suite(), 0);
  const std::string sample = Read(suite_ / "Travesol.ini");
  ASSERT_FALSE(sample.empty());
  EXPECT_TRUE(fs::is_directory(suite_ / "Eventos" / "Historico"));
  EXPECT_TRUE(fs::is_directory(demo_ / "A"));
  EXPECT_NE(Read(suite_ / "Cias" / "Mirlento").find("uno"), std::string::npos);
  EXPECT_NE(Read(suite_ / "Pellamar").find("uno"), std::string::npos);
  // It names the folder that is there once it is through, as --fresh does.
  EXPECT_EQ(said_.rfind("Suite de ejemplo en " + suite_.string() + ": ", 0), 0u) << said_;
  EXPECT_EQ(said_.find(".partial"), std::string::npos) << said_;

  // What a run changes: the configuration, a report, a diskette copy.
  Write(suite_ / "Travesol.ini", sample + "[Cambio]\r\n");
  Write(suite_ / "Cias" / "20110304120000.xls", "reporte");
  Write(demo_ / "A" / "copia.xls", "copia");
  Program("report_generators/mirlento/Mirlento", "dos");
  ASSERT_EQ(Suite(), 0);
  EXPECT_EQ(Read(suite_ / "Travesol.ini"), sample + "[Cambio]\r\n");
  EXPECT_EQ(Read(suite_ / "Cias" / "20110304120000.xls"), "reporte");
  EXPECT_EQ(Read(demo_ / "A" / "copia.xls"), "copia");
  EXPECT_NE(Read(suite_ / "Cias" / "Mirlento").find("dos"), std::string::npos);  // the new build

  EXPECT_EQ(said_, "");  // nothing written, nothing said

  ASSERT_EQ(Suite("--fresh"), 0);
  EXPECT_EQ(said_.rfind("Suite de ejemplo en " + suite_.string() + ": ", 0), 0u) << said_;
  EXPECT_EQ(Read(suite_ / "Travesol.ini"), sample);
  EXPECT_FALSE(fs::exists(suite_ / "Cias" / "20110304120000.xls"));
  EXPECT_FALSE(fs::exists(demo_ / "A" / "copia.xls"));
  EXPECT_NE(Read(suite_ / "Cias" / "Mirlento").find("dos"), std::string::npos);
}

// A run cut short while it wrote the sample leaves no suite behind that the
// next run would keep as a finished one.
TEST_F(DemoScript, ASuiteLeftHalfWrittenIsNotKept) {
  Write(fs::path(demo_.string() + ".partial") / "C" / "Ostrevo" / "Travesol.ini", "[Gener");
  ASSERT_EQ(Suite(), 0);
  EXPECT_NE(Read(suite_ / "Travesol.ini"), "[Gener");
  EXPECT_TRUE(fs::is_directory(suite_ / "Eventos" / "Historico"));
  EXPECT_FALSE(fs::exists(demo_.string() + ".partial"));
}

// The program started sees the locale it runs under, the drives and its
// folder; what the script says is kept.
class DemoStart : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    demo_ = dir_ / "demo-suite";
    suite_ = demo_ / "C" / "Ostrevo";
    fs::create_directories(suite_);
    Write(suite_ / "Pellamar",
          "#!/bin/sh\nprintf 'LC_ALL=%s\\nLANG=%s\\nOSTREVO_DRIVES=%s\\nPWD=%s\\nARGS=%s\\n' "
          "\"${LC_ALL:-}\" \"${LANG:-}\" \"${OSTREVO_DRIVES:-}\" \"$(pwd)\" \"$*\" > seen.txt\n");
    fs::permissions(suite_ / "Pellamar", fs::perms::owner_all);
  }
  // The script run with only these variables (and PATH, HOME): its exit
  // status; what it said in said_, what the program saw in seen_.
  int Start(std::vector<std::string> env) {
    env.push_back(std::string("PATH=") + getenv("PATH"));
    env.push_back(std::string("HOME=") + getenv("HOME"));
    fs::remove(suite_ / "seen.txt");
    const int rc = RunScript({demo_.string(), "Pellamar", "uno", "dos"}, "demo-start",
                             (dir_ / "said.txt").string(), &env);
    said_ = Read(dir_ / "said.txt");
    seen_ = fs::exists(suite_ / "seen.txt") ? Read(suite_ / "seen.txt") : "";
    return rc;
  }
  fs::path demo_, suite_;
  std::string said_, seen_;
};

TEST_F(DemoStart, AMachineLeftAtTheCLocaleStartsTheSuiteInSpanishAndSaysSo) {
  const struct {
    std::vector<std::string> env;
    std::string lcAll;  // what the program runs under
    bool said;
  } cases[] = {
      {{}, "es_ES.UTF-8", true},
      {{"LANG=C"}, "es_ES.UTF-8", true},
      {{"LANG=POSIX"}, "es_ES.UTF-8", true},
      {{"LANG=C.UTF-8"}, "es_ES.UTF-8", true},
      {{"LC_ALL=C.utf8", "LANG=en_US.UTF-8"}, "es_ES.UTF-8", true},
      {{"LANG=es_ES.UTF-8", "LC_NUMERIC=C"}, "es_ES.UTF-8", true},   // point decimals
      {{"LANG=en_US.UTF-8", "LC_TIME=POSIX"}, "es_ES.UTF-8", true},  // month-first dates
      // A locale of the user's choice is kept.
      {{"LANG=en_US.UTF-8"}, "", false},
      {{"LC_ALL=en_US.UTF-8"}, "en_US.UTF-8", false},
      {{"LANG=es_ES.UTF-8"}, "", false},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& e : c.env) trace += e + " ";
    SCOPED_TRACE(trace);
    std::vector<std::string> env = c.env;
    env.push_back("DISPLAY=:99");
    ASSERT_EQ(Start(env), 0) << said_;
    EXPECT_NE(seen_.find("LC_ALL=" + c.lcAll + "\n"), std::string::npos) << seen_;
    if (c.said) {
      // One line, naming the locale chosen.
      EXPECT_EQ(std::count(said_.begin(), said_.end(), '\n'), 1) << said_;
      EXPECT_NE(said_.find("es_ES.UTF-8"), std::string::npos) << said_;
    } else {
      EXPECT_EQ(said_, "");
    }
    // The rest of the start as before.
    EXPECT_NE(
        seen_.find("OSTREVO_DRIVES=C=" + (demo_ / "C").string() + ";A=" + (demo_ / "A").string() + "\n"),
        std::string::npos)
        << seen_;
    EXPECT_NE(seen_.find("PWD=" + fs::canonical(suite_).string() + "\n"), std::string::npos) << seen_;
    EXPECT_NE(seen_.find("ARGS=uno dos\n"), std::string::npos) << seen_;
  }
}

TEST_F(DemoStart, WithoutADisplayNothingStarts) {
  EXPECT_NE(Start({"LANG=C"}), 0);
  EXPECT_EQ(seen_, "");
  EXPECT_NE(said_.find("DISPLAY"), std::string::npos) << said_;
}

}  // namespace
