#pragma once
// Helpers of the network tests: loopback peers run by python3 and a dead
// port.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/base/posix_io.h"
#include "core/base/spawn.h"
#include "test_support/file_bytes.h"

// A python3 peer on 127.0.0.1, ended with the test: net_peer.py beside this file
// with `args`, or python3 with `pythonArgs` when `script` is false (the
// standard library's http.server).  The port is read from the peer's
// first line of output.
class Peer {
 public:
  explicit Peer(const std::vector<std::string>& args, bool script = true) {
    posix_io::UniqueFd readEnd, writeEnd;
    if (!posix_io::MakePipe(readEnd, writeEnd)) return;
    std::vector<std::string> all = {"python3", "-u"};
    if (script) all.push_back(std::string(OSTREVO_TEST_SUPPORT_DIR) + "/net_peer.py");
    all.insert(all.end(), args.begin(), args.end());
    spawner::Options options;
    options.out = spawner::FromFd(writeEnd.get());
    options.err = spawner::DevNull();
    options.searchPath = true;
    pid_ = spawner::Start("python3", all, options);
    writeEnd.reset();
    std::string line;
    char c;
    while (pid_ > 0 && ::read(readEnd.get(), &c, 1) == 1 && c != '\n') line += c;
    readEnd.reset();
    size_t at = line.find("port ");
    at = at == std::string::npos ? 0 : at + 5;
    port_ = std::atoi(line.c_str() + at);
  }
  ~Peer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      spawner::Wait(pid_);
    }
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A loopback port on which nothing listens (type SOCK_DGRAM: nothing
// receives datagrams).
inline int DeadPort(int type = SOCK_STREAM) {
  int fd = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Waits (really) until the file exists and is complete, at most 5 s: the
// peer writes its record once the client ends the connection.
inline std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    if (::access(path.c_str(), F_OK) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return ReadBytes(path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "<no record>";
}
