// The X11 tests start their own Xvfb on a free display, run on Qt's xcb
// platform there, and stop the server at the end.  Without Xvfb the tests
// skip (x11_support.h: XServerMissing()).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <filesystem>
#include <string>

#include "x11_support.h"

extern char** environ;

namespace {

std::string FindXvfb() {
  for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
    if (access(p, X_OK) == 0) return p;
  return "";
}

// Starts Xvfb with -displayfd and returns its pid; the display in `display`.
pid_t StartXvfb(std::string& display) {
  const std::string xvfb = FindXvfb();
  if (xvfb.empty()) return -1;
  int fds[2];
  if (pipe(fds) != 0) return -1;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const std::string fd = std::to_string(fds[1]);
  const char* argv[] = {xvfb.c_str(),  "-displayfd", fd.c_str(), "-screen", "0",
                        "1024x768x24", "-nolisten",  "tcp",      nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, xvfb.c_str(), &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  std::string num;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') num += c;
  close(fds[0]);
  if (num.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  display = ":" + num;
  return pid;
}

}  // namespace

bool XServerMissing() { return getenv("OSTREVO_TEST_NO_X") != nullptr; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  bool listing = false;
  for (int i = 0; i < argc; ++i)
    if (strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
  pid_t xvfb = -1;
  if (!listing) {
    std::string display;
    xvfb = StartXvfb(display);
    if (xvfb > 0) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
      setenv("OSTREVO_TEST_NO_X", "1", 1);
    }
  }
  if (xvfb <= 0) {
    unsetenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  char tmpl[] = "/tmp/ostrevo-ui-settings-XXXXXX";
  const std::string settingsDir = mkdtemp(tmpl);
  setenv("XDG_CONFIG_HOME", settingsDir.c_str(), 1);
  int rc;
  {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("PruebaUiX11");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settingsDir));
    rc = RUN_ALL_TESTS();
  }
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(settingsDir, ec);
  return rc;
}
