/*
 * Checks the set-up of the built-in HTTP server and the header block it answers with. The set-up
 * makes two folders beside the running program, not in the current directory, and passes them with
 * the other properties to a settings object. The last test copies a small probe program into oddly
 * named folders and runs it there, because the result depends on where the program itself lies.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "comms/network/adds_net.h"
#include "test_support/file_bytes.h"
#include "test_support/sibling_folders.h"
#include "test_support/temp_dir.h"

namespace {

TEST(HttpServerSetUp, MakesTheFoldersAndSetsThePropertiesWithCgiOffByDefault) {
  // On Linux this link leads to the running test program, so its parent is the folder where the
  // set-up must work.
  const auto exeDir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  for (int run = 0; run < 2; ++run) {  // a second run leaves the folders as they are
    HttpServerSettings c;
    AddsNet::Config_Hessla_CompatibleHTTPd(c, "Ostrevo/1.0", 12, 5);
    EXPECT_EQ(c.VirtualPath, (exeDir / "webpages").string());
    EXPECT_EQ(c.CGIDirectory, (exeDir / "cgi-bin").string());
    EXPECT_EQ(c.ServerSoftware, "Ostrevo/1.0");
    EXPECT_FALSE(c.Visible);
    EXPECT_FALSE(c.CGIEnable);
    EXPECT_EQ(c.MaxConnections, 12);
    EXPECT_TRUE(c.TrapFileEnable);
    EXPECT_EQ(c.ConnectionTimeout, 5);
    EXPECT_TRUE(std::filesystem::is_directory(exeDir / "webpages"));
    EXPECT_TRUE(std::filesystem::is_directory(exeDir / "cgi-bin"));
  }
  // CGI is switched on by the fifth argument alone; the calls above leave it out and get false.
  HttpServerSettings cgi;
  AddsNet::Config_Hessla_CompatibleHTTPd(cgi, "x", 1, 1, true);
  EXPECT_TRUE(cgi.CGIEnable);
}

TEST(HttpServerSetUp, ARefusedPropertyReachesTheCallerAndStopsTheRest) {
  // The setter that throws sits in the middle of the sequence. The CGI folder is already set when
  // it fails, and MaxConnections is still 0 and not 3, which fixes the order of the steps.
  struct Refusing : HttpServerSettings {
    void SetServerSoftware(const std::string&) override { throw std::invalid_argument("no"); }
  } c;
  EXPECT_THROW(AddsNet::Config_Hessla_CompatibleHTTPd(c, "x", 3, 4), std::invalid_argument);
  EXPECT_FALSE(c.CGIDirectory.empty());
  EXPECT_EQ(c.MaxConnections, 0);
}

TEST(HttpSend, HeaderBlockThenTheContent) {
  EXPECT_EQ(AddsNet::NET_HTTPsend("", ""), "");
  // The first argument leaves no trace in the result. Content-Length is 5, the size of "hola!".
  EXPECT_EQ(AddsNet::NET_HTTPsend("ignored", "hola!"),
            "HTTP/1.1 200 OK\r\nAge: 0\r\nServer: HTTPd ActiveX (Win32)\r\nVary: Host\r\n"
            "Last-Modified: Sun, 03 Sep 2000 20:16:08 GMT\r\nContent-Length: 5\r\nConnection: close\r\n"
            "Xonnection: open\r\nContent-Type: application/octet-stream\r\n\r\nhola!");
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Runs the program in its folder and answers what it wrote.
std::string RunIn(const fs::path& program) {
  int out[2];
  if (::pipe(out) != 0) return "";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    // Ends with _exit so the child does not run the exit handlers of the test program or flush its
    // copied buffers. Code 127 comes with no output, so the comparison of the text fails in the
    // caller.
    if (::chdir(program.parent_path().c_str()) != 0) ::_exit(127);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The writing end is closed first, since the read would otherwise never see the end. The pipe is
  // drained before waitpid, because a child blocked on a full pipe could not finish.
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return text;
}

class HttpServerOddFolder : public TempDirTest {};

// A program whose folder has a name that Windows-1252 cannot spell (or one
// holding "\"), beside a sibling spelled the same: the server's folders are
// made in its own folder and handed to the control as they are on disk.
TEST_F(HttpServerOddFolder, TheFoldersAreMadeInTheProgramsOwnFolderOnly) {
  int n = 0;
  for (const auto& c : testing_support::SiblingFolderTable()) {
    SCOPED_TRACE(c.mine);
    // Each row gets a numbered box of its own, so the count of entries at the end is not disturbed
    // by other rows.
    const fs::path box = dir_ / std::to_string(++n);
    fs::create_directories(box / c.mine);
    fs::create_directories(box / c.sibling);
    WriteBytes((box / c.sibling / "propio.txt").string(), "del vecino");
    // Taken after the neighbour's file is written and before the program runs, so any change to
    // the neighbour's tree shows in the second snapshot.
    const std::string before = testing_support::FolderTree(box / c.SiblingRoot());
    const fs::path program = box / c.mine / "servidor";
    // Copied and not linked, so that the program's own path lies in the odd folder.
    fs::copy_file(HTTP_SETUP_PROBE, program);
    const std::string said = RunIn(program);
    EXPECT_EQ(said, (box / c.mine / "webpages").string() + "\n" + (box / c.mine / "cgi-bin").string() + "\n");
    EXPECT_TRUE(fs::is_directory(box / c.mine / "webpages"));
    EXPECT_TRUE(fs::is_directory(box / c.mine / "cgi-bin"));
    EXPECT_EQ(testing_support::FolderTree(box / c.SiblingRoot()), before);
    // Nothing made beside the two either, under a name of their spelling.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(box)) names.push_back(e.path().filename().string());
    // Just the program's folder and its sibling. A third entry would mean that a folder was made
    // under a converted name.
    EXPECT_EQ(names.size(), 2u);
  }
}

}  // namespace
