#pragma once
// What the file system saw happen to the files of a folder (inotify): how
// often a file was opened and how often a new file took its name, so a
// test can tell one read and one write from one per key.
#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <string>

class FileEvents {
 public:
  explicit FileEvents(const std::string& folder) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_MOVED_TO | IN_CREATE);
  }
  ~FileEvents() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileEvents(const FileEvents&) = delete;
  FileEvents& operator=(const FileEvents&) = delete;

  bool Watching() const { return fd_ >= 0; }
  // Times the file of that name was opened since the last Reset.
  int Opens(const std::string& name) {
    Drain();
    return opens_[name];
  }
  // Times another file was renamed to that name (an atomic rewrite).
  int Replaced(const std::string& name) {
    Drain();
    return moved_[name];
  }
  void Reset() {
    Drain();
    opens_.clear();
    moved_.clear();
  }

 private:
  // The kernel queues an event as the call happens, so whatever the code
  // under test did is already in the queue.
  void Drain() {
    alignas(inotify_event) char buf[8192];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len > 0) {
          const std::string name = e->name;
          if (e->mask & IN_OPEN) ++opens_[name];
          if (e->mask & IN_MOVED_TO) ++moved_[name];
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }

  int fd_ = -1;
  std::map<std::string, int> opens_, moved_;
};
