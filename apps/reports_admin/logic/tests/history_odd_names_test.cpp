// The history search over day folders whose files have names that the
// suite's text does not spell alone: a letter beyond Windows-1252 beside a
// file whose name is that spelling ("Ωabc.tti" beside "?abc.tti"), a "\"
// inside a name beside a folder that its text reads as, a name without
// extension beside one that its "?" would match as a mask, Windows-1252
// bytes on disk beside the same name in UTF-8.  Each file is read in turn
// (ahead of the search, or by the search itself where it is to take its
// number) and late (past what a folder may hold in memory), to be numbered
// and numbered: it is listed once, by its own service, takes its number
// into its own file, and nothing else of the history changes; a file that
// is gone, that became a FIFO or that its user may not read is named as
// one that could not be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apps/reports_admin/logic/display_line.h"
#include "apps/reports_admin/logic/tests/history_fixture.h"
#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/files/os_path.h"
#include "core/files/os_read_ahead.h"
#include "suite_data/service_line.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/sibling_folders.h"

using namespace pellamar;
namespace fs = std::filesystem;

namespace {

std::string Today() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%Y%m%d", &tm);
  return b;
}

// What becomes of the odd file once the search has taken the day's first
// file: nothing, it is removed, or a FIFO takes its place.  The search runs
// as another user where the file's mode is 000 (Unreadable), and where it
// may read and write it but not replace it (Unreplaceable: the day folder
// is sticky, and neither the file nor the folder is that user's).
enum class Then { Stays, Gone, Fifo, Unreadable, Unreplaceable };

struct OddCase {
  const char* what;
  std::string name;  // the odd file's name on disk
  // Files the search lists beside it, numbered: name on disk, number.
  std::vector<std::pair<std::string, std::string>> listed;
  // Files the search never lists (in a folder beside it), to be numbered.
  std::vector<std::string> unlisted;
  Then then = Then::Stays;
};

const std::string kOmegaAbc =
    "\xCE\xA9"
    "abc";  // Ωabc

std::vector<OddCase> OddCases() {
  return {
      {"beyond Windows-1252 beside its literal spelling",
       kOmegaAbc + ".tti",
       {{"?abc.tti", "20230701101"}},
       {},
       Then::Stays},
      {"a \\ inside the name beside the folder it reads as", "a\\b.tti", {}, {"a/b.tti"}, Then::Stays},
      {"no extension beside a name its mask would match",
       kOmegaAbc,
       {{"Xabc.tti", "20230701102"}},
       {},
       Then::Stays},
      {"Windows-1252 bytes beside the same name in UTF-8",
       "B\xF1o.tti",
       {{"B\xC3\xB1o.tti", "20230701103"}},
       {},
       Then::Stays},
      {"gone before the search reads it, beside its literal spelling",
       kOmegaAbc + ".tti",
       {{"?abc.tti", "20230701101"}},
       {},
       Then::Gone},
      {"gone before the search reads it", "ido.tti", {}, {}, Then::Gone},
      {"a FIFO by the time the search reads it",
       kOmegaAbc + ".tti",
       {{"?abc.tti", "20230701101"}},
       {},
       Then::Fifo},
      {"its user may not read it", kOmegaAbc + ".tti", {{"?abc.tti", "20230701101"}}, {}, Then::Unreadable},
      {"its user may not replace it",
       kOmegaAbc + ".tti",
       {{"?abc.tti", "20230701101"}},
       {},
       Then::Unreplaceable},
  };
}

constexpr const char* kOddNumber = "20230701050";

class HistoryOddNamesTest : public HistoryFixture {
 protected:
  static Svc Service(const std::string& numero, const std::string& plate) {
    return {numero, "Calvaro Asistencia", plate, "", "Movil 1", "", "", "9", true};
  }
  std::string Day() const { return MonthDir(2023, 7) + "01"; }
  std::string DayFolder() const { return MonthFolder(history_, 2023, 7) + "01\\"; }

  // A numbered service file of more bytes than a folder may hold in
  // memory, which the listing gives first: the files after it are read
  // late, one by one, as the search comes to them.
  static constexpr const char* kBigHead =
      "[Cliente]\r\nNombre=Calvaro Asistencia\r\n[Vehiculo]\r\nPatente=G\r\n[Servicio]\r\nNumero=20230701900"
      "\r\n[Relleno]\r\nx=";
  std::string Big() const { return Day() + "/0000.tti"; }
  void BigFirst() {
    const std::string head = kBigHead;
    posix_io::UniqueFd fd(::open(Big().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd);
    ASSERT_EQ(::ftruncate(fd.get(), static_cast<off_t>(osfile::kFolderBytesAhead + 1)), 0);
    ASSERT_EQ(::pwrite(fd.get(), head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  }

  // The lists as "file name=number" lines, sorted, then each problem as
  // "file=description".
  static std::string Found(const SearchResult& r) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < r.lines.size() && i < r.display.size(); ++i) {
      std::string line = r.lines[i];
      lines.push_back(DisplayLineFile(r.display[i]).file + "=" + ModOstrevo::LineToService(line).Numero);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    out += "--\n";
    for (const SearchProblem& p : r.problems) out += p.file + "=" + p.description + "\n";
    return out;
  }
};

TEST_F(HistoryOddNamesTest, EachFileIsReadNumberedAndListedByItsNameOnDiskOnce) {
  const bool root = ::geteuid() == 0;
  const std::string counter = Path("Contadores.ini");
  for (const OddCase& c : OddCases()) {
    const bool otherUser = c.then == Then::Unreadable || c.then == Then::Unreplaceable;
    if (otherUser && !root) continue;  // only root can be another user here
    for (const bool late : {false, true}) {
      for (const bool toNumber : {true, false}) {
        SCOPED_TRACE(std::string(c.what) + (late ? ", read late" : ", read in turn") +
                     (toNumber ? ", to be numbered" : ", numbered"));
        fs::remove_all(history_);
        fs::create_directories(Day());
        if (late) BigFirst();
        ServiceFile(2023, 7, 1, "0first.tti", Service("20230701001", "F"));
        for (const auto& [name, number] : c.listed) ServiceFile(2023, 7, 1, name, Service(number, "S"));
        for (const std::string& name : c.unlisted) {
          fs::create_directories(fs::path(Day() + "/" + name).parent_path());
          ServiceFile(2023, 7, 1, name, Service("", "U"));
        }
        ServiceFile(2023, 7, 1, c.name, Service(toNumber ? "" : kOddNumber, "O"));
        const std::string odd = Day() + "/" + c.name;
        const std::string counterText =
            "[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=004\r\n";
        WriteBytes(counter, counterText);
        // The name each file is listed by, as the listing gives it.
        auto listedAs = [&](const std::string& native) {
          for (const ospath::Entry& e : ospath::ListFolder(Day()))
            if (e.native == native) return e.name;
          ADD_FAILURE() << "not listed: " << native;
          return std::string();
        };
        const std::string oddName = listedAs(c.name);
        std::vector<std::string> found = {listedAs("0first.tti") + "=20230701001"};
        if (late) found.push_back(listedAs("0000.tti") + "=20230701900");
        for (const auto& [name, number] : c.listed) found.push_back(listedAs(name) + "=" + number);
        // The history as it stands, less the odd file and the large one
        // (whose head is looked at alone): it all stays.
        const auto tree = [&] {
          std::vector<std::string> away;
          for (const std::string& f : {odd, Big()}) {
            if (!fs::exists(fs::symlink_status(f))) continue;
            away.push_back(f);
            fs::rename(f, Path("aparte" + std::to_string(away.size())));
          }
          const std::string t = testing_support::FolderTree(history_);
          for (size_t i = 0; i < away.size(); ++i)
            fs::rename(Path("aparte" + std::to_string(i + 1)), away[i]);
          return t;
        };
        const std::string oddBefore = ReadBytes(odd);
        if (c.then == Then::Unreadable) ::chmod(odd.c_str(), 0);
        if (c.then == Then::Unreplaceable) {
          ::chmod(odd.c_str(), 0666);
          fs::permissions(Day(), fs::perms::all | fs::perms::sticky_bit);
        }
        if (otherUser)
          fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        const std::string before = tree();

        // Read ahead, a file is taken from its bytes; one to be numbered
        // is read again by the search: then it is no longer there.
        const bool readAhead = !late && !toNumber && c.name.find('.') != std::string::npos;
        const bool stays = c.then == Then::Stays || c.then == Then::Unreplaceable;
        const bool readable = stays || (c.then != Then::Unreadable && readAhead);
        // A file that would not keep its number takes none: it is listed
        // with the placeholder of its start (it has none).
        std::string taken = kOddNumber;
        if (toNumber) taken = c.then == Then::Unreplaceable ? "18991230998" : Today() + "005";
        if (readable) found.push_back(oddName + "=" + taken);
        std::sort(found.begin(), found.end());
        std::string want;
        for (const std::string& l : found) want += l + "\n";
        want += "--\n";
        if (!readable) want += DayFolder() + oddName + "=No se pudo leer el archivo\n";

        bool swapped = false;
        pump::SetEventPump([&] {
          if (swapped) return;
          swapped = true;
          if (c.then == Then::Gone || c.then == Then::Fifo) fs::remove(odd);
          if (c.then == Then::Fifo) ::mkfifo(odd.c_str(), 0644);
        });
        std::string told;
        if (otherUser) {
          testing_support::ChildRun how;
          how.asOtherUser = true;
          told = testing_support::RunInChild(
                     [&] {
                       return Found(Scan({2023, 7, 1}, {2023, 7, 1}));
                     },
                     how)
                     .value_or("never ended");
        } else {
          told = Found(Scan({2023, 7, 1}, {2023, 7, 1}));
        }
        pump::SetEventPump({});
        EXPECT_EQ(told, want);

        if (c.then == Then::Stays && toNumber) {
          const std::string now = ReadBytes(odd);
          EXPECT_NE(now.find("Numero=" + taken + "\r\n"), std::string::npos) << now;
          EXPECT_NE(ReadBytes(counter).find("Ultimo Numero=005\r\n"), std::string::npos);
        } else {
          if (stays || c.then == Then::Unreadable) {
            ::chmod(odd.c_str(), 0644);
            EXPECT_EQ(ReadBytes(odd), oddBefore);
          }
          EXPECT_EQ(ReadBytes(counter), counterText);
        }
        if (c.then == Then::Fifo) fs::remove(odd);
        EXPECT_EQ(tree(), before);
        if (late) {
          std::ifstream in(Big(), std::ios::binary);
          std::string head(std::string_view(kBigHead).size(), '\0');
          in.read(head.data(), static_cast<std::streamsize>(head.size()));
          EXPECT_EQ(head, kBigHead);
          EXPECT_EQ(fs::file_size(Big()), osfile::kFolderBytesAhead + 1);
        }
      }
    }
  }
}

// A link of a name the suite's text cannot spell, beside a file of that
// spelling, leads the search to the file it names, outside the history:
// that file takes the number, as every save follows links, and the link
// and its sibling stay as they were.
TEST_F(HistoryOddNamesTest, ALinkOfAnOddNameIsReadAndNumberedThroughToItsFile) {
  const std::string counter = Path("Contadores.ini");
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "read late" : "read in turn");
    fs::remove_all(history_);
    fs::create_directories(Day());
    if (late) BigFirst();
    // The file is made beside the history, by a path from the day folder.
    fs::create_directories(Path("aparte"));
    ServiceFile(2023, 7, 1, "../../../aparte/real.tti", Service("", "L"));
    fs::create_symlink(Path("aparte/real.tti"), Day() + "/" + kOmegaAbc + ".tti");
    ServiceFile(2023, 7, 1, "?abc.tti", Service("20230701101", "S"));
    WriteBytes(counter, "[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=004\r\n");
    const auto tree = [&] {
      if (late) fs::rename(Big(), Path("grande"));
      const std::string t = testing_support::FolderTree(history_);
      if (late) fs::rename(Path("grande"), Big());
      return t;
    };
    const std::string before = tree();
    const std::string taken = Today() + "005";
    std::string want = late ? "0000.tti=20230701900\n" : "";
    want += "?abc.tti=20230701101\n?abc.tti=" + taken + "\n--\n";
    EXPECT_EQ(Found(Scan({2023, 7, 1}, {2023, 7, 1})), want);
    EXPECT_NE(ReadBytes(Path("aparte/real.tti")).find("Numero=" + taken + "\r\n"), std::string::npos);
    EXPECT_EQ(tree(), before);
  }
}

}  // namespace
