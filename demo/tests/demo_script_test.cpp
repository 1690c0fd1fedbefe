// scripts/demo-suite, which scripts/demo runs before it starts a program:
// the sample suite is written once and kept, so that a run goes on from
// what the last one changed; --fresh writes it again; the programs are put
// in anew every time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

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

// The script's exit status.
int RunScript(std::vector<std::string> args) {
  args.insert(args.begin(), OSTREVO_SOURCE_DIR "/scripts/demo-suite");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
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
    return RunScript(args);
  }
  fs::path build_, demo_, suite_;
};

TEST_F(DemoScript, WritesTheSuiteOnceKeepsWhatTheProgramsChangedAndWritesItAgainWhenFresh) {
  ASSERT_EQ(Suite(), 0);
  const std::string sample = Read(suite_ / "Travesol.ini");
  ASSERT_FALSE(sample.empty());
  EXPECT_TRUE(fs::is_directory(suite_ / "Eventos" / "Historico"));
  EXPECT_TRUE(fs::is_directory(demo_ / "A"));
  EXPECT_NE(Read(suite_ / "Cias" / "Mirlento").find("uno"), std::string::npos);
  EXPECT_NE(Read(suite_ / "Pellamar").find("uno"), std::string::npos);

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

  ASSERT_EQ(Suite("--fresh"), 0);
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

}  // namespace
