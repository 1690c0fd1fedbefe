// The real Quorvin program, copied into a scratch folder that is its
// program folder, started unattended against the stand-in update server on
// 127.0.0.1: a server PC whose last update is long past runs the automatic
// update at start-up and then its monitor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "apps/network_agent/updates/agent_files.h"
#include "comms/network/adds_net.h"
#include "test_support/net_peer.h"
#include "test_support/temp_dir.h"
#include "test_support/wait.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the update delivers as the company-exchange program: it leaves a mark.
const std::string kExchange = "#!/bin/sh\necho started >> exchange.log\n";

class QuorvinProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(Path("home"));
    fs::copy_file(QUORVIN_PROGRAM, Path("Quorvin"));
    WriteBytes(Path("served-exchange"), kExchange);
    WriteBytes(Path("server.json"),
               "{\"lists\":{\"Ostrevo\":\"OstrevoExchange.exe\\r\\n\"},\"files\":{\"OstrevoExchange.exe\":"
               "{\"path\":\"" +
                   Path("served-exchange") + "\"}},\"uploaded\":\"" + Path("uploaded.zip") + "\"}");
    server_ = std::make_unique<Peer>(
        std::vector<std::string>{
            std::string(OSTREVO_SOURCE_DIR) + "/apps/network_agent/updates/tests/fixtures/update_server.py",
            Path("server.json"), Path("requests.log")},
        false);
  }
  void TearDown() override {
    Stop();
    server_.reset();
    TempDirTest::TearDown();
  }

  // Quorvin.ini of a server PC that has never been updated, and more.
  void WriteIni(const std::string& more) {
    WriteBytes(Path("Quorvin.ini"), "[PCs]\r\n" + AddsNet::NET_CurrentMachineName() + "=servidor\r\n" + more);
  }
  std::string Ini() const { return ReadBytes(Path("Quorvin.ini")); }

  // Starts the program on the scratch folder with `commandLine`; no
  // display, and HOME and the XDG folders inside the scratch folder.
  void Start(const std::string& commandLine) {
    const std::string home = Path("home");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::chdir(dir_.c_str());
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::setenv("HOME", home.c_str(), 1);
      for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        ::setenv(v, home.c_str(), 1);
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      const int out = ::open(Path("quorvin.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      const std::string program = Path("Quorvin");
      ::execl(program.c_str(), program.c_str(), commandLine.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  // The agent's log, all days together.
  std::string Log() const {
    std::string text;
    std::error_code ec;
    if (fs::exists(Path("Log")))
      for (const auto& e : fs::recursive_directory_iterator(Path("Log"), ec))
        if (e.is_regular_file()) text += ReadBytes(e.path().string());
    return text;
  }

  std::unique_ptr<Peer> server_;
  pid_t pid_ = -1;
};

TEST_F(QuorvinProgramTest, ExchangeProgramDeliveredByAnUpdateRunsOnlyOnceVouchedFor) {
  const std::string server = "127.0.0.1:" + std::to_string(server_->port());
  WriteIni("");
  Start(server);
  // The automatic update fetches the program, and the monitor finds it.
  ASSERT_TRUE(
      testing_support::WaitUntil([&] { return ReadBytes(Path("OstrevoExchange.exe")) == kExchange; }, 60s))
      << ReadBytes(Path("quorvin.out"));
  ASSERT_TRUE(
      testing_support::WaitUntil([&] { return Log().find("\tOstrevoExchange\t") != std::string::npos; }, 30s))
      << ReadBytes(Path("quorvin.out"));
  // Longer than the monitor's wait before it would start the program.
  std::this_thread::sleep_for(5s);
  EXPECT_FALSE(fs::exists(Path("exchange.log")));
  EXPECT_NE(Log().find(updates::kTrustedSection), std::string::npos) << Log();
  EXPECT_NE(Ini().find("Ultima vez="), std::string::npos);
  Stop();

  // The installation vouches for that program: the next start runs it.
  WriteIni(std::string("[") + updates::kTrustedSection +
           "]\r\nOstrevoExchange.exe=" + updates::Sha256OfFile(Path("served-exchange")) + "\r\n");
  Start(server);
  EXPECT_TRUE(testing_support::WaitUntil([&] { return fs::exists(Path("exchange.log")); }, 60s))
      << ReadBytes(Path("quorvin.out"));
}

TEST_F(QuorvinProgramTest, AutomaticUpdateAgainstADeadServerIsLoggedAndNotRecorded) {
  WriteIni("");
  Start("127.0.0.1:" + std::to_string(DeadPort()));
  ASSERT_TRUE(testing_support::WaitUntil(
      [&] { return Log().find("\tActualizar sistema por Internet\t") != std::string::npos; }, 60s))
      << ReadBytes(Path("quorvin.out"));
  // Start-up goes on: its last step writes the delay pop-up interval.
  EXPECT_TRUE(testing_support::WaitUntil(
      [&] { return Ini().find("Consulta demora general cada (minutos)=20") != std::string::npos; }, 30s));
  EXPECT_EQ(Ini().find("Ultima vez"), std::string::npos) << Ini();
}

}  // namespace
