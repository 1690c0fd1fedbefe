// The read-ahead of folder scans: each folder handed over in order, as its
// listing and a whole-file read of each file give it, whatever the helpers'
// timing; what it cannot do is left to the scan.
#include "core/files/os_read_ahead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

}  // namespace

TEST_F(ReadAheadTest, FoldersComeInOrderAsTheirListingAndReadsGiveThem) {
  const std::vector<std::string> natives = Folders(23);
  std::atomic<int> prepared{0};
  osfile::FolderReadAhead ahead(
      natives, [&](size_t folder, const ospath::Entry& e, osfile::FolderReadAhead::File& f) {
        // Runs on a helper: it sees only its own file.
        if (e.name == "f0.tti" && folder % 2 == 0) {
          f.prepared = std::make_shared<std::string>("hecho " + std::to_string(folder));
          ++prepared;
        }
      });
  for (size_t i = 0; i < natives.size(); ++i) {
    SCOPED_TRACE(natives[i]);
    osfile::FolderReadAhead::Folder f = ahead.Next();
    if (i % 5 == 4) {
      EXPECT_FALSE(f.ok) << "a missing folder is left to the scan";
      continue;
    }
    ASSERT_TRUE(f.ok);
    const std::vector<ospath::Entry> listed = ospath::ListFolder(natives[i]);
    ASSERT_EQ(f.entries.size(), listed.size());
    ASSERT_EQ(f.files.size(), listed.size());
    for (size_t k = 0; k < listed.size(); ++k) {
      EXPECT_EQ(f.entries[k].name, listed[k].name);
      EXPECT_EQ(f.entries[k].isDir, listed[k].isDir);
      if (listed[k].isDir) {
        EXPECT_FALSE(f.files[k].loaded);
        continue;
      }
      std::string bytes;
      osfile::FileStamp stamp;
      ASSERT_EQ(osfile::ReadAll(natives[i] + "/" + listed[k].name, bytes, &stamp), osfile::ReadStatus::Ok);
      EXPECT_TRUE(f.files[k].readable);
      EXPECT_TRUE(f.files[k].loaded);
      EXPECT_EQ(f.files[k].content, bytes);
      EXPECT_EQ(f.files[k].stamp.modified, stamp.modified);
      const bool wantPrepared = listed[k].name == "f0.tti" && i % 2 == 0;
      ASSERT_EQ(f.files[k].prepared != nullptr, wantPrepared);
      if (wantPrepared) {
        EXPECT_EQ(*static_cast<std::string*>(f.files[k].prepared.get()), "hecho " + std::to_string(i));
      }
    }
  }
  EXPECT_FALSE(ahead.Next().ok) << "past the last folder";
  EXPECT_GT(prepared.load(), 0);
}

TEST_F(ReadAheadTest, UnreadableFilesAreMarkedAndAScanMayStopEarly) {
  std::vector<std::string> natives = Folders(12);
  const std::string locked = natives[3] + "/f1.tti";
  ::chmod(locked.c_str(), 0);
  const bool rootReads = ::access(locked.c_str(), R_OK) == 0;
  {
    osfile::FolderReadAhead ahead(natives);
    for (int i = 0; i < 4; ++i) {
      osfile::FolderReadAhead::Folder f = ahead.Next();
      if (i != 3) continue;
      ASSERT_TRUE(f.ok);
      for (size_t k = 0; k < f.entries.size(); ++k) {
        if (f.entries[k].name != "f1.tti") continue;
        EXPECT_EQ(f.files[k].readable, rootReads);
        EXPECT_EQ(f.files[k].loaded, rootReads);
      }
    }
    // Gone before the helpers are done: they stop, nothing waits.
  }
  osfile::FolderReadAhead none({});
  EXPECT_FALSE(none.Next().ok);
}
