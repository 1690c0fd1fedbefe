// The read-ahead of folder scans: each step's result handed over in order,
// its folder as the listing and a whole-file read of each file give it,
// whatever the helpers' timing; a step that fails ahead is done again in
// turn, and a record file is read after a running append.
#include "core/files/os_read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/base/posix_io.h"
#include "core/files/os_path.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class ReadAheadTest : public TempDirTest {
 protected:
  // Folder i holds i + 1 files and a subfolder; every fifth one is missing.
  std::vector<std::string> Folders(int count) {
    std::vector<std::string> natives;
    for (int i = 0; i < count; ++i) {
      const std::string dir = Path("d" + std::to_string(i));
      natives.push_back(dir);
      if (i % 5 == 4) continue;
      fs::create_directories(dir + "/sub");
      for (int k = 0; k <= i; ++k)
        std::ofstream(dir + "/f" + std::to_string(k) + ".tti", std::ios::binary)
            << std::string(static_cast<size_t>(k * 37 + i), static_cast<char>('a' + k % 26));
    }
    return natives;
  }
};

// A step's result: the folder's bytes, and what the step made of them.
struct Step {
  osfile::FolderBytes folder;
  std::string made;
};

// Runs the test's thread on one core, as a taskset would, while it lives.
class OneCore {
 public:
  OneCore() {
    ok_ = ::sched_getaffinity(0, sizeof saved_, &saved_) == 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE && ok_; ++c) {
      if (!CPU_ISSET(c, &saved_)) continue;
      CPU_SET(c, &one);
      ok_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
      break;
    }
  }
  ~OneCore() {
    if (ok_) ::sched_setaffinity(0, sizeof saved_, &saved_);
  }
  bool ok() const { return ok_; }

 private:
  cpu_set_t saved_{};
  bool ok_ = false;
};

}  // namespace

TEST_F(ReadAheadTest, FoldersComeInOrderAsTheirListingAndReadsGiveThem) {
  const std::vector<std::string> natives = Folders(23);
  std::atomic<int> made{0};
  osfile::ReadAhead<Step> ahead(natives.size(), [&](size_t i) {
    // Runs on a helper or on the scan's thread: it sees only its own step.
    Step s{osfile::ReadFolderBytes(natives[i]), {}};
    for (size_t k = 0; k < s.folder.entries.size(); ++k)
      if (s.folder.entries[k].name == "f0.tti" && i % 2 == 0) {
        s.made = "hecho " + std::to_string(i) + " " + std::to_string(s.folder.files[k].content.size());
        ++made;
      }
    return s;
  });
  for (size_t i = 0; i < natives.size(); ++i) {
    SCOPED_TRACE(natives[i]);
    Step s = ahead.Next();
    if (i % 5 == 4) {
      EXPECT_TRUE(s.folder.entries.empty()) << "a missing folder lists nothing";
      continue;
    }
    const std::vector<ospath::Entry> listed = ospath::ListFolder(natives[i]);
    ASSERT_EQ(s.folder.entries.size(), listed.size());
    ASSERT_EQ(s.folder.files.size(), listed.size());
    for (size_t k = 0; k < listed.size(); ++k) {
      EXPECT_EQ(s.folder.entries[k].name, listed[k].name);
      EXPECT_EQ(s.folder.entries[k].isDir, listed[k].isDir);
      if (listed[k].isDir) {
        EXPECT_FALSE(s.folder.files[k].read);
        continue;
      }
      std::string bytes;
      osfile::FileStamp stamp;
      ASSERT_EQ(osfile::ReadAll(natives[i] + "/" + listed[k].name, bytes, &stamp), osfile::ReadStatus::Ok);
      EXPECT_TRUE(s.folder.files[k].read);
      EXPECT_EQ(s.folder.files[k].status, osfile::ReadStatus::Ok);
      EXPECT_EQ(s.folder.files[k].content, bytes);
      EXPECT_TRUE(s.folder.files[k].stamp.known);
      EXPECT_EQ(s.folder.files[k].stamp.modified, stamp.modified);
    }
    EXPECT_EQ(s.made, i % 2 == 0 ? "hecho " + std::to_string(i) + " " + std::to_string(i) : "");
  }
  EXPECT_TRUE(ahead.Next().folder.entries.empty()) << "past the last step";
  EXPECT_EQ(made.load(), 10);
}

TEST_F(ReadAheadTest, UnreadableFilesAreMarkedAndAScanMayStopEarly) {
  std::vector<std::string> natives = Folders(12);
  const std::string locked = natives[3] + "/f1.tti";
  ::chmod(locked.c_str(), 0);
  const bool rootReads = ::access(locked.c_str(), R_OK) == 0;
  {
    osfile::ReadAhead<osfile::FolderBytes> ahead(
        natives.size(), [&](size_t i) { return osfile::ReadFolderBytes(natives[i]); });
    for (int i = 0; i < 4; ++i) {
      osfile::FolderBytes f = ahead.Next();
      if (i != 3) continue;
      ASSERT_FALSE(f.entries.empty());
      for (size_t k = 0; k < f.entries.size(); ++k) {
        if (f.entries[k].name != "f1.tti") continue;
        EXPECT_TRUE(f.files[k].read);
        EXPECT_EQ(f.files[k].status, rootReads ? osfile::ReadStatus::Ok : osfile::ReadStatus::Unreadable);
        EXPECT_EQ(f.files[k].error, rootReads ? 0 : EACCES) << "the open's error tells why";
      }
    }
    // Gone before the helpers are done: they stop, nothing waits.
  }
  osfile::ReadAhead<osfile::FolderBytes> none(0, [](size_t) { return osfile::FolderBytes{}; });
  EXPECT_TRUE(none.Next().entries.empty());
}

// A step that fails ahead (out of memory, say) is done again when the scan
// comes to it; one that fails there too reaches the scan.
// A folder read without the files' times gives every file the status,
// error and bytes that ReadAt gives it and that a read with the times
// gives: small files read at once, and the files that must not be (empty,
// as large as one read or larger, failing, no regular file by the listing,
// a FIFO with bytes waiting among them) read as ever.
TEST_F(ReadAheadTest, AFolderReadWithoutTimesGivesWhatAWholeReadGives) {
  const std::string dir = Path("dia");
  fs::create_directories(dir + "/sub");
  const struct {
    const char* name;
    size_t size;
  } sizes[] = {{"vacio.tti", 0},     {"uno.tti", 1},        {"mil.tti", 1000},     {"justo.tti", 65535},
               {"lleno.tti", 65536}, {"pasado.tti", 65537}, {"grande.tti", 200000}};
  for (const auto& f : sizes) {
    std::string bytes(f.size, 'x');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i * 7 + f.size) % 26);
    std::ofstream(dir + "/" + f.name, std::ios::binary) << bytes;
  }
  fs::create_symlink(dir + "/mil.tti", dir + "/enlace.tti");
  fs::create_symlink(dir + "/nada.tti", dir + "/roto.tti");
  ASSERT_EQ(::mkfifo((dir + "/tubo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir + "/tubovacio").c_str(), 0600), 0);
  fs::create_symlink(dir + "/tubo", dir + "/enlacetubo");
  // A writer holds the FIFO with bytes waiting: a read would take them.
  const posix_io::UniqueFd writer(::open((dir + "/tubo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(writer);
  ASSERT_EQ(::write(writer.get(), "[Cliente]\r\n", 11), 11);
  std::ofstream(dir + "/cerrado.tti") << "[Cliente]\r\n";
  ::chmod((dir + "/cerrado.tti").c_str(), 0);

  const osfile::FolderBytes fast = osfile::ReadFolderBytes(dir, osfile::FileTimes::NotWanted);
  const osfile::FolderBytes timed = osfile::ReadFolderBytes(dir, osfile::FileTimes::Taken);
  const std::vector<ospath::Entry> listed = ospath::ListFolder(dir);
  ASSERT_EQ(fast.entries.size(), listed.size());
  ASSERT_EQ(fast.files.size(), listed.size());
  ASSERT_EQ(timed.files.size(), listed.size());
  const posix_io::UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (size_t k = 0; k < listed.size(); ++k) {
    SCOPED_TRACE(listed[k].name);
    EXPECT_EQ(fast.entries[k].name, listed[k].name);
    const osfile::FileBytes& f = fast.files[k];
    if (listed[k].isDir) {
      EXPECT_FALSE(f.read);
      continue;
    }
    std::string bytes;
    osfile::FileStamp stamp;
    const osfile::ReadStatus status = osfile::ReadAt(folder.get(), listed[k].name, bytes, &stamp);
    const int error = status == osfile::ReadStatus::Ok ? 0 : errno;
    EXPECT_TRUE(f.read);
    EXPECT_EQ(f.status, status);
    EXPECT_EQ(f.error, error);
    EXPECT_TRUE(f.content == bytes) << f.content.size() << " bytes, not " << bytes.size();
    EXPECT_FALSE(f.stamp.known) << "no time was asked for";
    EXPECT_EQ(timed.files[k].status, status);
    EXPECT_EQ(timed.files[k].error, error);
    EXPECT_TRUE(timed.files[k].content == bytes) << timed.files[k].content.size() << " bytes";
    EXPECT_EQ(timed.files[k].stamp.known, stamp.known);
    EXPECT_EQ(timed.files[k].stamp.modified, stamp.modified);
  }
  // The FIFO kept its bytes for its reader.
  char waiting[16];
  EXPECT_EQ(::read(writer.get(), waiting, sizeof waiting), 11);
}

// A file that the listing saw as a plain one and that another program
// swaps for a FIFO holding bytes (or for a link to one, or to a device that
// reads at an offset) before it is read: what was opened is looked at, so
// the pipe's bytes are never taken, and no bytes but the file's are read as
// the file's.
TEST_F(ReadAheadTest, AFileSwappedForAFifoAfterTheListingIsNeverReadAsAFile) {
  const std::string day = Path("dia"), aside = Path("aparte");
  fs::create_directories(day);
  fs::create_directories(aside);
  std::ofstream(aside + "/plano", std::ios::binary) << "[Cliente]\r\nNombre=DEL ARCHIVO\r\n";
  ASSERT_EQ(::mkfifo((aside + "/tubo").c_str(), 0600), 0);
  fs::create_symlink(aside + "/tubo", aside + "/enlace");
  const bool device = ::access("/dev/kmsg", R_OK) == 0;
  fs::create_symlink(device ? "/dev/kmsg" : aside + "/tubo", aside + "/dispositivo");
  const posix_io::UniqueFd writer(::open((aside + "/tubo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(writer);
  const std::string piped = "[Cliente]\r\nNombre=DEL TUBO\r\n";
  ASSERT_TRUE(posix_io::WriteAll(writer.get(), piped));
  std::ofstream(day + "/x.tti", std::ios::binary) << "[Cliente]\r\nNombre=DEL ARCHIVO\r\n";
  // x.tti becomes the plain file, the FIFO, the plain file, the link, the
  // plain file and the link to the kernel's messages, in turn: each a hard
  // link made aside and renamed over it.
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const char* const kinds[] = {"plano", "tubo", "plano", "enlace", "plano", "dispositivo"};
    const std::string next = aside + "/siguiente", target = day + "/x.tti";
    for (size_t i = 0; !stop; ++i) {
      if (::link((aside + "/" + kinds[i % std::size(kinds)]).c_str(), next.c_str()) == 0)
        ::rename(next.c_str(), target.c_str());
    }
  });
  size_t asFile = 0, unreadable = 0, tookPipe = 0, tookOther = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int i = 0; i < 10000 && tookPipe + tookOther == 0 && std::chrono::steady_clock::now() < end; ++i) {
    const osfile::FolderBytes f = osfile::ReadFolderBytes(day, osfile::FileTimes::NotWanted);
    for (const osfile::FileBytes& b : f.files) {
      if (b.content.find("DEL TUBO") != std::string::npos) ++tookPipe;
      if (b.status == osfile::ReadStatus::Ok && b.content.find("DEL ARCHIVO") != std::string::npos) ++asFile;
      if (b.status == osfile::ReadStatus::Ok && b.content.find("DEL ARCHIVO") == std::string::npos)
        ++tookOther;
      if (b.status == osfile::ReadStatus::Unreadable && b.error == EINVAL) ++unreadable;
    }
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(tookPipe, 0u) << "after " << asFile << " reads of the file and " << unreadable << " of the FIFO";
  EXPECT_EQ(tookOther, 0u) << "bytes of the device read as the file's";
  EXPECT_GT(asFile, 0u);
  EXPECT_GT(unreadable, 0u) << "the FIFO was named unreadable";
  char waiting[64];
  EXPECT_EQ(::read(writer.get(), waiting, sizeof waiting), static_cast<ssize_t>(piped.size()))
      << "the FIFO kept its bytes";
}

// A service file that is a link: to a plain file it reads as that file;
// to a device that reads at an offset (the kernel's messages) it is named
// unreadable and none of the device's bytes are taken as the file's.
TEST_F(ReadAheadTest, ALinkIsReadAsWhatItReachesAndALinkToADeviceIsNamed) {
  const std::string day = Path("dia");
  fs::create_directories(day);
  std::ofstream(Path("plano"), std::ios::binary) << "[Cliente]\r\nNombre=DEL ARCHIVO\r\n";
  fs::create_symlink(Path("plano"), day + "/a.tti");
  const bool device = ::access("/dev/kmsg", R_OK) == 0;
  if (device) fs::create_symlink("/dev/kmsg", day + "/b.tti");
  const osfile::FolderBytes f = osfile::ReadFolderBytes(day, osfile::FileTimes::NotWanted);
  ASSERT_EQ(f.files.size(), f.entries.size());
  for (size_t i = 0; i < f.files.size(); ++i) {
    SCOPED_TRACE(f.entries[i].name);
    if (f.entries[i].name == "a.tti") {
      EXPECT_EQ(f.files[i].status, osfile::ReadStatus::Ok);
      EXPECT_EQ(f.files[i].content, "[Cliente]\r\nNombre=DEL ARCHIVO\r\n");
    } else {
      EXPECT_EQ(f.files[i].status, osfile::ReadStatus::Unreadable);
      EXPECT_EQ(f.files[i].content, "");
    }
  }
  if (!device) GTEST_SKIP() << "the kernel's messages cannot be read here";
}

TEST_F(ReadAheadTest, AStepThatFailedAheadIsDoneAgainInTurn) {
  std::vector<std::atomic<int>> tries(40);
  osfile::ReadAhead<std::string> ahead(tries.size(), [&](size_t i) {
    const int n = ++tries[i];
    if (i % 3 == 0 && n == 1) throw std::bad_alloc();
    if (i == 31) throw std::bad_alloc();
    return "paso " + std::to_string(i);
  });
  for (size_t i = 0; i < tries.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 31) {
      EXPECT_THROW(ahead.Next(), std::bad_alloc);
      continue;
    }
    EXPECT_EQ(ahead.Next(), "paso " + std::to_string(i));
    EXPECT_EQ(tries[i].load(), i % 3 == 0 ? 2 : 1);
  }
}

// The helpers fit the cores the process may run on: on one core the scan
// does every step itself, in turn.
TEST_F(ReadAheadTest, OnOneCoreEveryStepIsDoneOnTheScansThread) {
  EXPECT_LE(osfile::ReadAheadHelpers(100), 3u);
  EXPECT_EQ(osfile::ReadAheadHelpers(1), 0u) << "a single step needs no helper";
  OneCore one;
  if (!one.ok()) GTEST_SKIP() << "the thread's cores cannot be set here";
  EXPECT_EQ(osfile::ReadAheadHelpers(100), 0u);
  const std::thread::id scan = std::this_thread::get_id();
  std::vector<int> order;
  osfile::ReadAhead<bool> ahead(8, [&](size_t i) {
    order.push_back(static_cast<int>(i));
    return std::this_thread::get_id() == scan;
  });
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(ahead.Next()) << i;
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// The record file read ahead waits for an append that is running, as
// ReadRecords does, so the record it writes is read whole.
TEST_F(ReadAheadTest, ARecordFileIsReadAfterARunningAppend) {
  const std::string file = Path("15.dbs");
  std::ofstream(file, std::ios::binary) << "0\xF4uno\xF4\xF5";
  posix_io::UniqueFd writer(::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  ASSERT_TRUE(writer);
  ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);
  ASSERT_TRUE(posix_io::WriteAll(writer.get(), "1\xF4"));  // half a record
  std::thread finish([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    posix_io::WriteAll(writer.get(), "dos\xF4\xF5");
    ::flock(writer.get(), LOCK_UN);
  });
  const osfile::FileBytes b = osfile::ReadRecordBytes(file);
  finish.join();
  EXPECT_TRUE(b.read);
  EXPECT_EQ(b.status, osfile::ReadStatus::Ok);
  EXPECT_EQ(b.content,
            "0\xF4uno\xF4\xF5"
            "1\xF4"
            "dos\xF4\xF5");
  EXPECT_TRUE(b.stamp.known);
  EXPECT_EQ(osfile::ReadRecordBytes(Path("nada.dbs")).status, osfile::ReadStatus::Missing);
}

// A record file read into bytes that held another file's, longer or
// shorter, failed or stuck, is what a fresh read gives, in every part.
TEST_F(ReadAheadTest, ARecordFileReadIntoUsedBytesIsWhatAFreshReadGives) {
  fs::create_directories(Path("carpeta.dbs"));
  std::ofstream(Path("vacio.dbs"), std::ios::binary) << "";
  std::ofstream(Path("corto.dbs"), std::ios::binary) << "0\xF4uno\xF4\xF5";
  std::string big;
  for (int i = 0; big.size() < 100000; ++i)
    big += std::to_string(i) + "\xF4linea " + std::to_string(i) + "\xF4\xF5";
  std::ofstream(Path("largo.dbs"), std::ios::binary) << big;
  std::ofstream(Path("cerrado.dbs"), std::ios::binary) << "0\xF4x\xF4\xF5";
  ::chmod(Path("cerrado.dbs").c_str(), 0);
  osfile::FileBytes used;
  used.content = std::string(150000, 'x');
  used.status = osfile::ReadStatus::Unreadable;
  used.error = EIO;
  used.stamp = {true, 12345};
  used.appendStuck = true;
  // Each file read over the one before and over bytes that held others.
  osfile::FileBytes chained = used;
  for (const char* name : {"largo.dbs", "corto.dbs", "vacio.dbs", "nada.dbs", "carpeta.dbs", "cerrado.dbs",
                           "largo.dbs", "nada.dbs", "corto.dbs"}) {
    SCOPED_TRACE(name);
    const osfile::FileBytes fresh = osfile::ReadRecordBytes(Path(name));
    osfile::FileBytes reused = used;
    for (osfile::FileBytes* b : {&chained, &reused}) {
      osfile::ReadRecordBytes(Path(name), *b);
      EXPECT_EQ(b->read, fresh.read);
      EXPECT_EQ(b->status, fresh.status);
      EXPECT_EQ(b->error, fresh.error);
      EXPECT_TRUE(b->content == fresh.content) << b->content.size() << " bytes, not " << fresh.content.size();
      EXPECT_EQ(b->stamp.known, fresh.stamp.known);
      EXPECT_EQ(b->stamp.modified, fresh.stamp.modified);
      EXPECT_EQ(b->appendStuck, fresh.appendStuck);
    }
  }
  EXPECT_TRUE(osfile::ReadRecordBytes(Path("largo.dbs")).content == big);
}
