// The history search where a file is larger than the memory left beside
// it, under an address-space limit: a day file or a service file that the
// search cannot hold is named as one that could not be read, one whose
// records fit where the read put them is read, and the search goes on to
// its end.  A program of its own: here an allocation that the limit
// refuses throws std::bad_alloc, as in the suite's programs, where the
// sanitizers' allocator would end the process instead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "apps/reports_admin/logic/tests/history_fixture.h"
#include "core/base/posix_io.h"
#include "test_support/child_run.h"

// The sanitizers' malloc answers "no memory" rather than end the process,
// and the operator new of this program turns that into std::bad_alloc.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {
void* Allocate(std::size_t n) {
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace pellamar;

namespace {

constexpr off_t kMiB = off_t{1} << 20;
// The address space the search may take beyond what the test program has,
// and files that it holds once but not twice, or not at all: the sizes of
// a 1,200 MB file under a limit of 2,000 MB, a quarter of them, since a
// read of 1,200 MB takes up to a minute on a busy machine.
constexpr size_t kLimitMiB = 500;
constexpr off_t kHeldOnce = 300 * kMiB;
constexpr off_t kPastTheLimit = 750 * kMiB;

const std::string F = "\xF4", R = "\xF5";  // field and record ends

// A sparse file of `size` bytes: `head` at its start, `tail` at its end,
// and between them a hole that reads as zeros and takes no disk.
void Sparse(const std::string& path, off_t size, const std::string& head, const std::string& tail) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  posix_io::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  ASSERT_TRUE(fd);
  ASSERT_EQ(::ftruncate(fd.get(), size), 0);
  ASSERT_EQ(::pwrite(fd.get(), head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  const off_t end = size - static_cast<off_t>(tail.size());
  ASSERT_EQ(::pwrite(fd.get(), tail.data(), tail.size(), end), static_cast<ssize_t>(tail.size()));
}

class HugeHistoryFileTest : public HistoryFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  static Svc Service(const std::string& numero) {
    return {numero, "Calvaro Asistencia", "P" + numero.substr(8), "", "Movil 1", "", "", "9", true};
  }
  static std::string Record(const std::string& numero) { return "0" + F + LineOf(Service(numero)) + F + R; }
};

// A day before and a day after the day of the huge file, and a service
// file beside it; the search over the three days runs in a child under the
// limit.  Each case is a test of its own: a read of so many bytes takes a
// while.
TEST_P(HugeHistoryFileTest, IsReadOrNamedAndTheSearchGoesOn) {
  if (testing_support::AvailableMiB() < 2048)
    GTEST_SKIP() << "less than 2 GiB of memory available for reads of hundreds of MB";
  // A service line whose destination is a hole of zeros: the line around it.
  const std::string wide =
      LineOf({"20230802002", "Calvaro Asistencia", "Q", "", "Movil 1", "", "@@", "9", true});
  const std::string before = wide.substr(0, wide.find("@@")), after = wide.substr(wide.find("@@") + 2);
  const std::string dayFile = MonthDir(2023, 8) + "02.dbs", serviceFile = MonthDir(2023, 8) + "02/X.tti";
  const std::string serviceHead = "[Cliente]\r\nNombre=Calvaro Asistencia\r\n[Vehiculo]\r\nPatente=Q\r\n";
  const std::string unreadable = "=No se pudo leer el archivo;";
  const std::string around = "20230801001,20230802009,20230803001,|";
  const struct {
    std::string name;
    std::string file;
    off_t size;
    std::string head, tail, told;
  } cases[] = {
      // Its records are read where the read put them, with no copy of it.
      {"DayFileWhoseRecordsFit", dayFile, kHeldOnce, Record("20230802001"),
       F + LineOf(Service("20230802002")) + F + R,
       "20230801001,20230802001,20230802002,20230802009,20230803001,|"},
      {"DayFileWithAServiceOfItsSize", dayFile, kHeldOnce, Record("20230802001") + "0" + F + before,
       after + F + R, around + DayFileName(2023, 8, 2) + unreadable},
      {"DayFileLargerThanTheLimit", dayFile, kPastTheLimit, Record("20230802001"), Record("20230802002"),
       around + DayFileName(2023, 8, 2) + unreadable},
      {"ServiceFileLargerThanTheLimit", serviceFile, kPastTheLimit, serviceHead, "\r\n",
       around + MonthFolder(history_, 2023, 8) + "02\\X.tti" + unreadable},
      {"ServiceFileWithACommentOfItsSize", serviceFile, kHeldOnce,
       serviceHead + "[Finalizado]\r\nComentario=", "\r\n",
       around + MonthFolder(history_, 2023, 8) + "02\\X.tti" + unreadable},
  };
  for (const auto& c : cases) {
    if (c.name != GetParam()) continue;
    DayFile(2023, 8, 1, {Service("20230801001")});
    Sparse(c.file, c.size, c.head, c.tail);
    ServiceFile(2023, 8, 2, "Z.tti", Service("20230802009"));
    ServiceFile(2023, 8, 3, "S.tti", Service("20230803001"));
    testing_support::ChildRun how;
    how.moreMemoryMiB = kLimitMiB;
    how.limit = std::chrono::seconds(200);
    const std::optional<std::string> told = testing_support::RunInChild(
        [this] {
          try {
            return Told(Scan({2023, 8, 1}, {2023, 8, 3}));
          } catch (const std::exception& e) {
            return std::string("the search failed: ") + e.what();
          }
        },
        how);
    EXPECT_EQ(told.value_or("never ended"), c.told);
    return;
  }
  FAIL() << "no case " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Files, HugeHistoryFileTest,
                         ::testing::Values("DayFileWhoseRecordsFit", "DayFileWithAServiceOfItsSize",
                                           "DayFileLargerThanTheLimit", "ServiceFileLargerThanTheLimit",
                                           "ServiceFileWithACommentOfItsSize"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
