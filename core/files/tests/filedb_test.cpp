#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "test_support/child_run.h"
#include "test_support/drives.h"

namespace fs = std::filesystem;

namespace {

const std::string F = "\xF4";  // field end
const std::string R = "\xF5";  // record end

// Renders a table as "a|b;c|~;" with "~" for a cell without value, so the
// expected shapes below read at a glance.
std::string Shape(const FileDBTable& t) {
  std::string s;
  for (size_t r = 0; r < t.Rows(); ++r) {
    for (size_t f = 0; f < t.Fields(r); ++f) {
      if (f) s += "|";
      s += t.HasValue(r, f) ? t.Text(r, f) : "~";
    }
    s += ";";
  }
  return s;
}

}  // namespace

TEST(FileDBParse, CutsRecordsAndFields) {
  struct Case {
    std::string bytes;
    std::string shape;
  } cases[] = {
      {"001" + F + "Empresa" + F + R, "001|Empresa;"},
      // Text after the last field terminator is dropped.
      {"001" + F + "Empresa" + R, "001;"},
      // A file without a final record terminator loses its last record.
      {"001" + F + "A" + F + R + "002" + F + "B" + F, "001|A;"},
      // Two record terminators in a row: an empty row between the records.
      {"a" + F + "b" + F + R + R + "c" + F + "d" + F + R, "a|b;;c|d;"},
      // No record terminator at all: no rows.
      {"a" + F + "b" + F, ""},
      {"", ""},
      // Empty fields are values, not missing cells.
      {F + F + R, "|;"},
      // CR, LF and every other byte are field content.
      {"l1\r\nl2" + F + W("ñé") + F + R, "l1\r\nl2|" + W("ñé") + ";"},
      // More than two fields are read.
      {"1" + F + "2" + F + "3" + F + R, "1|2|3;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shape(AddsFileDB::FileDB_Parse(c.bytes)), c.shape) << c.bytes;
  }
}

TEST(FileDBParse, TellsATornLastRecord) {
  const struct {
    std::string bytes;
    bool torn;
  } cases[] = {
      {"001" + F + "A" + F + R, false},
      {"001" + F + "A" + F + R + "002" + F + "B", true},
      {"001" + F + "A" + F + R + "002" + F + "B" + F, true},
      {"a" + F + "b" + F, true},  // no record terminator at all
      {"x", true},
      {"", false},
      {R, false},
  };
  for (const auto& c : cases) {
    bool torn = !c.torn;
    AddsFileDB::FileDB_Parse(c.bytes, {}, &torn);
    EXPECT_EQ(torn, c.torn) << c.bytes;
  }
}

TEST(FileDBParse, OutsideTheFilledPartHasNoValue) {
  auto t = AddsFileDB::FileDB_Parse("001" + F + "Empresa" + F + R);
  EXPECT_EQ(t.Text(0, 1), "Empresa");
  EXPECT_FALSE(t.HasValue(0, 2));
  EXPECT_FALSE(t.HasValue(1, 0));
  EXPECT_FALSE(t.HasValue(1500, 50));
  EXPECT_EQ(t.Text(5000, 0), "");
  EXPECT_FALSE(t.At(99999, 99999).has_value());
}

TEST(FileDBParse, BusyDayBeyondTheOldTableIsReadWhole) {
  // More records and more fields than the old fixed 1,501 x 51 table.
  std::string bytes;
  const int records = 6000;
  for (int i = 0; i < records; ++i) {
    bytes += std::to_string(i) + F + "linea " + std::to_string(i) + F;
    if (i == 4321)
      for (int f = 2; f < 60; ++f) bytes += "x" + std::to_string(f) + F;
    bytes += R;
  }
  auto t = AddsFileDB::FileDB_Parse(bytes);
  ASSERT_EQ(t.Rows(), static_cast<size_t>(records));
  EXPECT_EQ(t.Text(0, 1), "linea 0");
  EXPECT_EQ(t.Text(1501, 1), "linea 1501");
  EXPECT_EQ(t.Text(5999, 0), "5999");
  EXPECT_EQ(t.Fields(4321), 60u);
  EXPECT_EQ(t.Text(4321, 59), "x59");
}

TEST(FileDBFormat, WritesTwoFieldsUpToTheFirstEmptyRow) {
  struct Case {
    std::vector<std::vector<std::string>> rows;  // "~" = no value
    std::string bytes;
  } cases[] = {
      {{{"001", "A"}, {"002", "B"}}, "001" + F + "A" + F + R + "002" + F + "B" + F + R},
      // Row 2 empty in both columns: later rows are not written.
      {{{"1", "a"}, {"2", "b"}, {"", ""}, {"4", "d"}}, "1" + F + "a" + F + R + "2" + F + "b" + F + R},
      {{{"1", "a"}, {"~", "~"}, {"3", "c"}}, "1" + F + "a" + F + R},
      // An empty first column with a filled second one still writes.
      {{{"", "solo"}}, F + "solo" + F + R},
      {{{"x", "~"}}, "x" + F + F + R},
      // Columns beyond 1 are not written.
      {{{"1", "a", "extra"}}, "1" + F + "a" + F + R},
      {{}, ""},
  };
  for (const auto& c : cases) {
    FileDBTable t;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      t.AddRow();
      for (size_t f = 0; f < c.rows[r].size(); ++f)
        if (c.rows[r][f] != "~") t.Set(r, f, c.rows[r][f]);
    }
    EXPECT_EQ(AddsFileDB::FileDB_Format(t), c.bytes);
  }
}

class FileDBFiles : public DriveTest {
 protected:
  void TearDown() override {
    pump::SetEventPump({});
    DriveTest::TearDown();
  }
};

TEST_F(FileDBFiles, ReadsNoValueForMissingEmptyAndUnreadable) {
  osfile::ReadStatus st;
  EXPECT_FALSE(AddsFileDB::FileDB_Leer(Path("nada.dbs"), &st));
  EXPECT_EQ(st, osfile::ReadStatus::Missing);
  EXPECT_FALSE(fs::exists(Path("nada.dbs")));  // reading creates nothing
  WriteBytes(Path("vacio.dbs"), "");
  EXPECT_FALSE(AddsFileDB::FileDB_Leer(Path("vacio.dbs"), &st));
  EXPECT_EQ(st, osfile::ReadStatus::Ok);
  fs::create_directory(Path("carpeta.dbs"));
  EXPECT_FALSE(AddsFileDB::FileDB_Leer(Path("carpeta.dbs"), &st));
  EXPECT_EQ(st, osfile::ReadStatus::Unreadable);
  // Bytes without any record terminator: a table, not "no value".
  WriteBytes(Path("suelto.dbs"), "abc" + F);
  auto t = AddsFileDB::FileDB_Leer(Path("suelto.dbs"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Rows(), 0u);
}

TEST_F(FileDBFiles, SaveAppendAndReadBackThroughASuitePath) {
  FileDBTable t;
  t.Set(0, 0, "001");
  t.Set(0, 1, W("Grúas Peñalver"));
  t.Set(1, 0, "002");
  t.Set(1, 1, "Dunesca");
  // Missing folders on the way are created.
  const std::string file = "C:\\Ostrevo\\Base\\Empresas.dbs";
  ASSERT_TRUE(AddsFileDB::FileDB_Grabar(file, t));
  EXPECT_EQ(ReadBytes(Path("Ostrevo/Base/Empresas.dbs")),
            "001" + F + W("Grúas Peñalver") + F + R + "002" + F + "Dunesca" + F + R);
  ASSERT_TRUE(AddsFileDB::FileDB_Agregar(file, "003", "Calvaro"));
  auto back = AddsFileDB::FileDB_Leer(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(Shape(*back), "001|" + W("Grúas Peñalver") + ";002|Dunesca;003|Calvaro;");
  // Saving what was read gives the same bytes again.
  ASSERT_TRUE(AddsFileDB::ARRAY_Save(file, *back));
  EXPECT_EQ(AddsFileDB::FileDB_Leer(file), back);
  // Appending creates the file and its folders.
  ASSERT_TRUE(AddsFileDB::FileDB_Agregar("C:\\DB\\2026-12\\15\\7.dbs", "20261215103000", "msg"));
  EXPECT_EQ(ReadBytes(Path("DB/2026-12/15/7.dbs")), "20261215103000" + F + "msg" + F + R);
}

TEST_F(FileDBFiles, FailedSaveReportsFalseAndKeepsTheOldFile) {
  WriteBytes(Path("Empresas.dbs"), "001" + F + "A" + F + R);
  FileDBTable t;
  t.Set(0, 0, "x");
  t.Set(0, 1, "y");
  // An unmapped drive and a folder in the way of the file both fail.
  EXPECT_FALSE(AddsFileDB::FileDB_Grabar("Q:\\Empresas.dbs", t));
  fs::create_directory(Path("dir.dbs"));
  EXPECT_FALSE(AddsFileDB::FileDB_Grabar(Path("dir.dbs"), t));
  EXPECT_FALSE(AddsFileDB::FileDB_Agregar(Path("dir.dbs"), "a", "b"));
  if (::geteuid() != 0) {  // root writes everywhere
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(AddsFileDB::FileDB_Grabar(Path("Empresas.dbs"), t));
    fs::permissions(dir_, fs::perms::owner_all);
  }
  EXPECT_EQ(ReadBytes(Path("Empresas.dbs")), "001" + F + "A" + F + R);
}

// A record mark inside a field would cut its record and shift every
// record after it, so no writer writes one: the call fails and the file
// stays as it was (or is not made).  Marks in cells that are not written,
// and the characters beside the marks, are no reason to refuse.
TEST_F(FileDBFiles, WritersRefuseAFieldHoldingARecordMark) {
  const std::string old = "000" + F + "Alfa" + F + R;
  using Writer = std::function<bool(const std::string& file, const std::string& a, const std::string& b)>;
  const struct {
    const char* name;
    Writer write;
  } writers[] = {
      {"FileDB_Grabar",
       [](const std::string& file, const std::string& a, const std::string& b) {
         FileDBTable t;
         t.Set(0, 0, "000");
         t.Set(0, 1, "Alfa");
         t.Set(1, 0, a);
         t.Set(1, 1, b);
         return AddsFileDB::FileDB_Grabar(file, t);
       }},
      {"ARRAY_Save",
       [](const std::string& file, const std::string& a, const std::string& b) {
         FileDBTable t;
         t.Set(0, 0, a);
         t.Set(0, 1, b);
         return AddsFileDB::ARRAY_Save(file, t);
       }},
      {"FileDB_Agregar", [](const std::string& file, const std::string& a,
                            const std::string& b) { return AddsFileDB::FileDB_Agregar(file, a, b); }},
      {"ARRAY_Append",
       [](const std::string& file, const std::string& a, const std::string& b) {
         bool appended = true;
         AddsFileDB::ARRAY_Append(file, a, b, &appended);
         return appended;
       }},
  };
  const struct {
    std::string a, b;
  } refused[] = {
      {"001", W("Assurance Côte")}, {"001", W("Sõa")}, {W("0ô1"), "Beta"}, {"0" + R, "Beta"}, {"001", F + R},
  };
  for (const auto& w : writers) {
    for (const auto& c : refused) {
      SCOPED_TRACE(std::string(w.name) + ": " + Shape([&] {
                     FileDBTable t;
                     t.Set(0, 0, c.a);
                     t.Set(0, 1, c.b);
                     return t;
                   }()));
      WriteBytes(Path("Empresas.dbs"), old);
      EXPECT_FALSE(w.write(Path("Empresas.dbs"), c.a, c.b));
      EXPECT_EQ(ReadBytes(Path("Empresas.dbs")), old);
      EXPECT_FALSE(w.write("C:\\Nueva\\Empresas.dbs", c.a, c.b));
      EXPECT_FALSE(fs::exists(Path("Nueva/Empresas.dbs")));
      fs::remove_all(Path("Nueva"));
    }
    // The neighbours of the marks in the code page are ordinary letters.
    WriteBytes(Path("Empresas.dbs"), old);
    EXPECT_TRUE(w.write(Path("Empresas.dbs"), "001", W("Niños ó Ö ö ÷"))) << w.name;
  }
  // Only the cells a save writes are looked at: columns beyond 1 and rows
  // after the first empty one are not written, so their marks do no harm.
  FileDBTable t;
  t.Set(0, 0, "000");
  t.Set(0, 1, "Alfa");
  t.Set(0, 2, W("extra ô"));
  t.AddRow();
  t.Set(2, 1, W("tras la fila vacía õ"));
  ASSERT_TRUE(AddsFileDB::FileDB_Grabar(Path("Empresas.dbs"), t));
  EXPECT_EQ(ReadBytes(Path("Empresas.dbs")), old);
}

TEST_F(FileDBFiles, ArrayLoadChecksTheFolderAndReportsProgress) {
  fs::create_directories(Path("Hist/2026-12"));
  WriteBytes(Path("Hist/2026-12/15.dbs"), "a" + F + "1" + F + R + R + "c" + F + "3" + F + R);
  int pumped = 0;
  pump::SetEventPump([&] { ++pumped; });
  std::vector<long long> shown;
  // The folder check matches without regard to case.
  auto t = AddsFileDB::ARRAY_Load("C:\\hist\\2026-12\\15.DBS", [&](long long n) { shown.push_back(n); });
  EXPECT_EQ(Shape(t), "a|1;;c|3;");
  EXPECT_EQ(shown, (std::vector<long long>{0, 1, 2}));
  EXPECT_EQ(pumped, 3);
  // Without a progress receiver it reads the same.
  EXPECT_EQ(AddsFileDB::ARRAY_Load(Path("Hist/2026-12/15.dbs")), t);

  struct Missing {
    std::string name;
  } missing[] = {{"C:\\Hist\\2026-12\\16.dbs"}, {"C:\\NoHay\\15.dbs"}, {"C:\\Hist\\2026-12\\"}, {"16.dbs"}};
  for (const auto& m : missing) {
    osfile::ReadStatus st;
    EXPECT_EQ(AddsFileDB::ARRAY_Load(m.name, {}, &st).Rows(), 0u) << m.name;
    EXPECT_EQ(st, osfile::ReadStatus::Missing) << m.name;
  }
}

TEST_F(FileDBFiles, ArrayAppendTellsANewFileByItsFolderCheck) {
  bool ok = false;
  // A name with "\" that was not there: empty text.
  auto r = AddsFileDB::ARRAY_Append("C:\\DB\\hist.dbs", "t1", "m1", &ok);
  EXPECT_TRUE(ok);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "");
  // Now it was there: no value.
  EXPECT_FALSE(AddsFileDB::ARRAY_Append("C:\\DB\\hist.dbs", "t2", "m2"));
  // A name without "\" is not checked: no value either way.
  Chdir();
  EXPECT_FALSE(AddsFileDB::ARRAY_Append("local.dbs", "a", "b", &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(Shape(AddsFileDB::ARRAY_Load("C:\\DB\\hist.dbs")), "t1|m1;t2|m2;");
  EXPECT_EQ(ReadBytes(Path("local.dbs")), "a" + F + "b" + F + R);
}

// An append killed half-way leaves a record without its end mark.  The next
// append cuts it off instead of gluing its own record onto it (which lost
// both), and a reader leaves it out and says so.
TEST_F(FileDBFiles, AppendCutsATornLastRecordOff) {
  const std::string good = "001" + F + "A" + F + R;
  const struct {
    std::string before;
    std::string shapeBefore;
  } cases[] = {
      {good + "002" + F + "B part", "001|A;"},
      {good + "002" + F + "B" + F, "001|A;"},
      {good + "0", "001|A;"},
      {"002" + F + "sin fin", ""},  // the file's only record is torn
      {good, "001|A;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    WriteBytes(Path("15.dbs"), c.before);
    bool torn = false;
    auto t = AddsFileDB::FileDB_Leer("C:\\15.dbs", nullptr, &torn);
    ASSERT_TRUE(t);
    EXPECT_EQ(Shape(*t), c.shapeBefore);
    EXPECT_EQ(torn, c.before != good);
    ASSERT_TRUE(AddsFileDB::FileDB_Agregar("C:\\15.dbs", "003", "C"));
    bool appended = false;
    AddsFileDB::ARRAY_Append("C:\\15.dbs", "004", "D", &appended);
    EXPECT_TRUE(appended);
    t = AddsFileDB::FileDB_Leer("C:\\15.dbs", nullptr, &torn);
    ASSERT_TRUE(t);
    EXPECT_EQ(Shape(*t), c.shapeBefore + "003|C;004|D;");
    EXPECT_FALSE(torn);
  }
}

// Real appends of large records killed at random points: after each kill
// the next append leaves the file holding whole records only.
TEST_F(FileDBFiles, AppendsKilledHalfWayNeverCostAGoodRecord) {
  const std::string file = Path("Hist/16.dbs");
  const std::string body(1 << 20, 'x');
  size_t appended = 0;  // records the parent appended after a kill
  for (int round = 0; round < 12; ++round) {
    size_t before = 0;
    if (auto t = AddsFileDB::FileDB_Leer(file)) before = t->Rows();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (;;) AddsFileDB::FileDB_Agregar(file, "hijo", body);
    }
    // Let the child finish at least one record, then kill it somewhere in
    // a later one.
    for (int i = 0; i < 20000; ++i) {
      std::error_code ec;
      if (fs::file_size(file, ec) > before * (body.size() + 7) + body.size() + 7 && !ec) break;
      ::usleep(500);
    }
    ::usleep(static_cast<useconds_t>(round * 211 % 4000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(AddsFileDB::FileDB_Agregar(file, "padre", std::to_string(round)));
    ++appended;
    bool torn = true;
    auto t = AddsFileDB::FileDB_Leer(file, nullptr, &torn);
    ASSERT_TRUE(t);
    EXPECT_FALSE(torn);
    size_t parents = 0;
    for (size_t r = 0; r < t->Rows(); ++r) {
      ASSERT_EQ(t->Fields(r), 2u) << "record " << r << " of round " << round;
      if (t->Text(r, 0) == "padre") {
        ++parents;
      } else {
        ASSERT_EQ(t->Text(r, 0), "hijo") << r;
        ASSERT_EQ(t->Text(r, 1).size(), body.size()) << r;
      }
    }
    EXPECT_EQ(parents, appended);
    EXPECT_EQ(t->Text(t->Rows() - 1, 1), std::to_string(round));
  }
}

// A read that meets an append half-way through its record waits for it: it
// sees the record whole, never the half (which it would take for a torn,
// damaged record).  The append here is one that locks as AppendRecord does
// and finishes its record a while after the read began.
TEST_F(FileDBFiles, AReadWaitsForTheRecordAnAppendIsWriting) {
  const std::string file = Path("15.dbs");
  const std::string good = "001" + F + "A" + F + R;
  const std::string record = "002" + F + std::string(8192, 'b') + F + R;
  WriteBytes(file, good);
  // Writes the first part of the record under the lock, the rest 300 ms on.
  posix_io::UniqueFd fd;
  auto appendSlowly = [&](size_t firstPart) {
    fd.reset(::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    EXPECT_TRUE(fd);
    EXPECT_EQ(::flock(fd.get(), LOCK_EX), 0);
    EXPECT_TRUE(posix_io::WriteAll(fd.get(), record.substr(0, firstPart)));
    return std::thread([&fd, &record, firstPart] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      posix_io::WriteAll(fd.get(), record.substr(firstPart));
      fd.reset();  // the lock goes with the file
    });
  };
  std::thread rest = appendSlowly(4000);
  bool torn = true;
  const auto t = AddsFileDB::FileDB_Leer(file, nullptr, &torn);
  rest.join();
  ASSERT_TRUE(t);
  EXPECT_FALSE(torn);
  EXPECT_EQ(Shape(*t), "001|A;002|" + std::string(8192, 'b') + ";");

  // ARRAY_Load waits alike.
  rest = appendSlowly(10);
  const FileDBTable loaded = AddsFileDB::ARRAY_Load(file);
  rest.join();
  EXPECT_EQ(loaded.Rows(), 3u);
  EXPECT_EQ(loaded.Text(2, 1).size(), 8192u);
}

// Real appends of 8 KB records in another program while this one reads the
// file over and over: no read ever sees a record half written.  The writer
// puts an empty file in its place (a rename) every few records, so the
// reads stay short and many of them meet an append.
TEST_F(FileDBFiles, ReadsNeverSeeARecordHalfAppendedByAnotherProgram) {
  const std::string file = Path("Hist/16.dbs");
  const std::string body(8192, 'x');
  AddsFileDB::FileDB_Agregar(file, "0", body);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (int i = 1; i < 5000; ++i) {
      if (i % 16 == 0) {
        WriteBytes(file + ".nuevo", "");
        if (::rename((file + ".nuevo").c_str(), file.c_str()) != 0) ::_exit(1);
      }
      if (!AddsFileDB::FileDB_Agregar(file, std::to_string(i), body)) ::_exit(1);
    }
    ::_exit(0);
  }
  int reads = 0, torn = 0, cut = 0;
  for (int status = 0;;) {
    const bool done = ::waitpid(pid, &status, WNOHANG) == pid;
    bool tornTail = false;
    auto t = AddsFileDB::FileDB_Leer(file, nullptr, &tornTail);
    ++reads;
    if (tornTail) ++torn;
    if (t)
      for (size_t r = 0; r < t->Rows(); ++r)
        if (t->Fields(r) != 2 || t->Text(r, 1) != body) ++cut;
    if (done) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
      break;
    }
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_EQ(cut, 0);
  EXPECT_GT(reads, 100);
}

// flock locks go with their process: a writer killed in the middle of a
// record holds up no reader.  One that lives on stuck (stopped, say) holds
// a read up for a bounded time only, and its part of a record then reads
// as torn, as it is.
TEST_F(FileDBFiles, AReadIsNotHeldUpByADeadWriterNorForeverByAStuckOne) {
  const std::string file = Path("17.dbs");
  const std::string good = "001" + F + "A" + F + R;
  WriteBytes(file, good);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    posix_io::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!fd || ::flock(fd.get(), LOCK_EX) != 0 || !posix_io::WriteAll(fd.get(), "002" + F + "a medias"))
      ::_exit(1);
    if (::write(ready[1], "1", 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);

  using Clock = std::chrono::steady_clock;
  auto read = [&](double& seconds) {
    const auto t0 = Clock::now();
    bool torn = false;
    auto t = AddsFileDB::FileDB_Leer(file, nullptr, &torn);
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ASSERT_TRUE(t);
    EXPECT_EQ(Shape(*t), "001|A;");
    EXPECT_TRUE(torn);
  };
  double stuck = 0, dead = 0;
  read(stuck);
  EXPECT_GE(stuck, osfile::kAppendWaitMs / 1000.0 * 0.9);
  EXPECT_LT(stuck, osfile::kAppendWaitMs / 1000.0 * 5);
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  read(dead);
  EXPECT_LT(dead, osfile::kAppendWaitMs / 1000.0 / 2);
  // The next append cuts the dead writer's half record off.
  ASSERT_TRUE(AddsFileDB::FileDB_Agregar(file, "003", "C"));
  EXPECT_EQ(ReadBytes(file), good + "003" + F + "C" + F + R);
}

// An append waits for a read that is running (its shared lock), but not
// without end: a reader that lives on stuck (stopped) makes the append fail
// once the wait is over, with nothing written; once the reader is gone the
// append goes through.  The reader is ended after a long while in any case,
// so that an append that waited without end would end too.
TEST_F(FileDBFiles, AnAppendWaitsForAStoppedReaderOnlySoLong) {
  const std::string file = Path("18.dbs");
  const std::string good = "001" + F + "A" + F + R;
  WriteBytes(file, good);
  testing_support::StoppedHolder reader([&](const auto& held) {
    posix_io::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd && ::flock(fd.get(), LOCK_SH) == 0) held();
  });
  ASSERT_TRUE(reader.started());
  const bool agregar = AddsFileDB::FileDB_Agregar(file, "002", "B");
  bool appended = true;
  AddsFileDB::ARRAY_Append(file, "003", "C", &appended);
  reader.End();
  EXPECT_FALSE(agregar);
  EXPECT_FALSE(appended);
  EXPECT_EQ(ReadBytes(file), good);
  ASSERT_TRUE(AddsFileDB::FileDB_Agregar(file, "002", "B"));
  EXPECT_EQ(ReadBytes(file), good + "002" + F + "B" + F + R);
}
