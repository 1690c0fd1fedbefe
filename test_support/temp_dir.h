#pragma once
// A scratch folder per test, and a folder this process cannot write into.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ostrevo-test-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    oldCwd_ = std::filesystem::current_path();
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd_);
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  // Native path inside the scratch folder.
  std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }
  void Chdir() const { std::filesystem::current_path(dir_); }

  std::filesystem::path dir_;
  std::filesystem::path oldCwd_;
};

// A folder that this process cannot write into for the object's lifetime,
// root included: root is held back by the immutable flag, where the file
// system has one; anyone else by the permission bits.  made() is false
// when neither works here.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const std::filesystem::path& dir) : dir_(dir) {
    if (::geteuid() != 0) {
      std::filesystem::permissions(dir_,
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    } else if (int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
      int flags = 0;
      if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
      ::close(fd);
    }
  }
  ~UnwritableFolder() {
    if (immutable_) {
      if (int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
          flags &= ~FS_IMMUTABLE_FL;
          ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
      }
    }
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  bool made() const { return ::access(dir_.c_str(), W_OK) != 0; }

 private:
  std::filesystem::path dir_;
  bool immutable_ = false;
};
