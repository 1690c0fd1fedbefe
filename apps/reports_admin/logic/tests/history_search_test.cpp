// The history search over a generated history: day files and day folders,
// date ranges across month ends, each filter alone and together, damaged
// and unreadable files.
#include "apps/reports_admin/logic/history_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "apps/reports_admin/logic/display_line.h"
#include "apps/reports_admin/logic/tests/history_fixture.h"
#include "core/adds_core.h"
#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_path.h"
#include "core/text/adds_var.h"
#include "suite_data/service_line.h"
#include "suite_data/service_number.h"
#include "suite_data/suite_config.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/mount_namespace.h"
#include "test_support/odd_places.h"
#include "test_support/sibling_folders.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"

using namespace pellamar;

namespace {

class HistorySearchTest : public HistoryFixture {
 protected:
  // Two months around a month end: January's last days, February, 1 March.
  void Generate() {
    DayFile(2023, 1, 30,
            {{"20230130001", "Calvaro Asistencia", "ABC123", "AUT-1", "Movil 4", "Perez", "Taller|Norte",
              "150", true},
             {"20230130002", "Dunesca Seguros", "XYZ987", "D77", "Movil 12", "", "Casa", "", false}});
    ServiceFile(
        2023, 1, 30, "A.tti",
        {"20230130003", "Calvaro Asistencia", "abc999", "", "Movil 5", "Gomez", "Centro|Sur", "0", true});
    ServiceFile(2023, 1, 31, "B.tti",
                {"20230131001", "Dunesca Seguros", "JKL111", "AUT-1", "Movil 14", "", "", "", false});
    DayFile(2023, 2, 15,
            {{"20230215001", "Calvaro Asistencia", "MNO222", "", "Movil 3", "", "", "80", true}});
    DayFile(2023, 3, 1, {{"20230301001", "Calvaro Asistencia", "PQR333", "", "Movil 4", "", "", "", false}});
    ServiceFile(2023, 3, 1, "C.tti",
                {"20230301001", "Calvaro Asistencia", "PQR333", "", "Movil 4", "", "", "95", true});
    ServiceFile(2023, 3, 2, "D.tti", {"20230302001", "Otra", "STU444", "", "Movil 1", "", "", "", false});
  }

  // July's first `files` days, each with a service that is to take its
  // number, and the counter they take it from (its path).
  std::string ServicesToNumber(int files) {
    for (int d = 1; d <= files; ++d)
      ServiceFile(2023, 7, d, "S.tti",
                  {"", "Calvaro Asistencia", "P" + std::to_string(d), "", "Movil 1", "", "", "9", true});
    const std::string counters = Path("Contadores.ini");
    std::ofstream(counters, std::ios::binary)
        << "[Servicio]\r\nUltimo Prefijo=20230701\r\nUltimo Numero=004\r\n";
    return counters;
  }
};

TEST(SearchDays, NestedLoopsAcrossMonthsAndYears) {
  auto days = SearchDays({2023, 1, 30}, {2023, 3, 2});
  ASSERT_EQ(days.size(), 2u + 31u + 2u);  // 30-31 Jan, every day 1-31 of February, 1-2 March
  EXPECT_EQ(days[2].month, 2);
  EXPECT_EQ(days[2 + 30].day, 31);  // the 31st of February is tried and finds nothing
  EXPECT_EQ(SearchDays({2023, 5, 5}, {2023, 5, 5}).size(), 1u);
  EXPECT_TRUE(SearchDays({2023, 5, 6}, {2023, 5, 5}).empty());
  auto years = SearchDays({2022, 12, 31}, {2023, 1, 1});
  ASSERT_EQ(years.size(), 2u);
  EXPECT_EQ(years[1].year, 2023);
  EXPECT_EQ(MonthFolder("C:\\H\\", 2023, 2), "C:\\H\\2023-02\\");
}

TEST_F(HistorySearchTest, RangesReadDayFilesFirstThenServiceFiles) {
  Generate();
  struct Case {
    CivilDate a, b;
    std::vector<std::string> numbers;
  } cases[] = {
      {{2023, 1, 30}, {2023, 1, 30}, {"20230130001", "20230130002", "20230130003"}},
      {{2023, 1, 31}, {2023, 2, 28}, {"20230131001", "20230215001"}},
      // The same service in the day file and as a service file: both listed, the line first.
      {{2023, 3, 1}, {2023, 3, 1}, {"20230301001", "20230301001"}},
      {{2023, 1, 1},
       {2023, 12, 31},
       {"20230130001", "20230130002", "20230130003", "20230131001", "20230215001", "20230301001",
        "20230301001", "20230302001"}},
      {{2023, 3, 3}, {2023, 1, 1}, {}},
      {{2024, 1, 1}, {2024, 1, 31}, {}},
  };
  for (const auto& c : cases) {
    SearchResult r = Scan(c.a, c.b);
    EXPECT_EQ(Numbers(r), c.numbers) << c.a.month << "/" << c.a.day;
    EXPECT_EQ(r.display.size(), r.lines.size());
    EXPECT_TRUE(r.problems.empty());
  }
}

TEST_F(HistorySearchTest, EachFilterAloneAndTogether) {
  Generate();
  const CivilDate a{2023, 1, 1}, b{2023, 3, 31};
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    PriceFilter price;
    std::optional<std::string> company, plate, mobile;
    V numbers;
  } cases[] = {
      // A day-file line's whole company must fit; a service file's need only begin with it.
      {"company prefix", PriceFilter::All, "calv", {}, {}, {"20230130003", "20230301001"}},
      {"company prefix*",
       PriceFilter::All,
       "calv*",
       {},
       {},
       {"20230130001", "20230130003", "20230215001", "20230301001", "20230301001"}},
      {"company whole", PriceFilter::All, "DUNESCA SEGUROS", {}, {}, {"20230130002", "20230131001"}},
      // Plates by their beginning in any case, codes only whole.
      {"plate", PriceFilter::All, {}, "abc", {}, {"20230130001", "20230130003"}},
      {"code", PriceFilter::All, {}, "aut-1", {}, {"20230130001", "20230131001"}},
      {"code prefix", PriceFilter::All, {}, "AUT", {}, {}},
      // "*" and the typed text: mobiles and drivers that end with it.
      {"mobile",
       PriceFilter::All,
       {},
       {},
       "*4",
       {"20230130001", "20230131001", "20230301001", "20230301001"}},
      {"driver", PriceFilter::All, {}, {}, "*gomez", {"20230130003"}},
      {"driver of the notes", PriceFilter::All, {}, {}, "*PEREZ", {"20230130001"}},
      {"empty mobile",
       PriceFilter::All,
       {},
       {},
       "*",
       {"20230130001", "20230130002", "20230130003", "20230131001", "20230215001", "20230301001",
        "20230301001", "20230302001"}},
      // Only service files can be priced: every day-file service counts as
      // priced, and "Sin Precio" reads no day file.
      {"priced",
       PriceFilter::Priced,
       {},
       {},
       {},
       {"20230130001", "20230130002", "20230130003", "20230215001", "20230301001", "20230301001"}},
      {"unpriced", PriceFilter::Unpriced, {}, {}, {}, {"20230131001", "20230302001"}},
      {"together", PriceFilter::Priced, "calvaro*", "p", "*4", {"20230301001", "20230301001"}},
      {"together none", PriceFilter::Unpriced, "Dunesca*", "JKL", "*12", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Numbers(Scan(a, b, c.price, c.company, c.plate, c.mobile)), c.numbers) << c.what;
}

TEST_F(HistorySearchTest, BarsOfTheDestinationStandAsAmpersandsInBothLists) {
  Generate();
  SearchResult r = Scan({2023, 1, 30}, {2023, 1, 30});
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(AddsVar::Var_GetFieldAt(r.lines[0], 5, "\t"), "Taller&&Norte");
  EXPECT_EQ(AddsVar::Var_GetFieldAt(r.lines[2], 5, "\t"), "Centro&&Sur");
  EXPECT_NE(r.display[0].find("Taller&&Norte"), std::string::npos);
  // Only service files name their file and folder.
  EXPECT_EQ(DisplayLineFile(r.display[0]).file, "");
  const DisplayFile f = DisplayLineFile(r.display[2]);
  EXPECT_EQ(f.file, "A.tti");
  EXPECT_EQ(f.folder, history_ + "2023-01\\30\\");
}

TEST_F(HistorySearchTest, DamagedAndUnreadableFilesAreSkippedAndTheSearchGoesOn) {
  Generate();
  // An empty day file, a day file that is no record file, an unreadable one.
  std::filesystem::create_directories(MonthDir(2023, 1));
  std::ofstream(MonthDir(2023, 1) + "31.dbs");
  std::ofstream(MonthDir(2023, 2) + "01.dbs") << "basura sin separadores";
  std::ofstream(MonthDir(2023, 2) + "02.dbs") << "x\xF4y\xF4\xF5";
  const std::string locked = MonthDir(2023, 2) + "03.dbs";
  std::ofstream(locked) << "1\xF4" << LineOf({"20230203001", "X", "P", "", "M", "", "", "", false})
                        << "\xF4\xF5";
  ::chmod(locked.c_str(), 0);
  const bool rootCanRead = ::access(locked.c_str(), R_OK) == 0;
  SearchResult r = Scan({2023, 1, 31}, {2023, 2, 28});
  // The record "x|y" carries no service line: it is no service.
  std::vector<std::string> expected{"20230131001", "20230215001"};
  if (rootCanRead) expected.insert(expected.begin() + 1, "20230203001");
  EXPECT_EQ(Numbers(r), expected);
  // The file without any record mark is named, and the one whose record
  // is no service; so is the unreadable one.
  ASSERT_EQ(r.problems.size(), rootCanRead ? 2u : 3u);
  EXPECT_EQ(r.problems[0].file, DayFileName(2023, 2, 1));
  EXPECT_EQ(r.problems[1].file, DayFileName(2023, 2, 2));
  EXPECT_EQ(r.problems[1].description, W("Registros dañados pasados por alto (1)"));
  if (!rootCanRead) {
    EXPECT_EQ(r.problems[2].file, DayFileName(2023, 2, 3));
  }
}

// A busy day is read whole, and a record that carries no service line (an
// empty one in the middle, a torn last one) is passed over, the rest of the
// file read, and the file named.
TEST_F(HistorySearchTest, EveryRecordOfADayFileIsReadAndBadOnesAreNamed) {
  std::vector<Svc> busy;
  for (int i = 1; i <= 1600; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "2023011%04d", i);
    busy.push_back({n, "Calvaro Asistencia", "P" + std::to_string(i), "", "Movil 1", "", "", "10", true});
  }
  DayFile(2023, 1, 10, busy);
  const std::string F = "\xF4", R = "\xF5";
  const auto line = [](const std::string& numero) {
    return LineOf({numero, "Dunesca Seguros", "ABC", "", "Movil 2", "", "", "5", true});
  };
  const auto rec = [&](const std::string& numero) { return "0" + F + line(numero) + F + R; };
  std::filesystem::create_directories(MonthDir(2023, 1));
  const struct {
    int day;
    std::string bytes;
    std::vector<std::string> numbers;
    std::string problem;
  } cases[] = {
      {11,
       rec("20230111001") + "0" + F + F + R + rec("20230111002"),
       {"20230111001", "20230111002"},
       W("Registros dañados pasados por alto (1)")},
      {12,
       rec("20230112001") + R + "sin campos" + R + rec("20230112002"),
       {"20230112001", "20230112002"},
       W("Registros dañados pasados por alto (2)")},
      {13,
       rec("20230113001") + "0" + F + "20230113002\tDunes",
       {"20230113001"},
       W("Registros dañados pasados por alto (1)")},
      {14, rec("20230114001") + rec("20230114002"), {"20230114001", "20230114002"}, ""},
      // A record whose field holds no service line: no TAB, a field too few.
      {15,
       rec("20230115001") + "0" + F + "basura" + F + R + "0" + F +
           line("20230115003").substr(1) /* its first field left out */ + F + R + rec("20230115002"),
       {"20230115001", "20230115002"},
       W("Registros dañados pasados por alto (2)")},
      // A torn record that the next append glued onto: the torn part is
      // passed over, the whole record behind it is a service.
      {16,
       rec("20230116001") + "0" + F + "20230116002\tDunes" + rec("20230116003"),
       {"20230116001", "20230116003"},
       W("Registros dañados pasados por alto (1)")},
      {17,
       rec("20230117001") + "0" + F + rec("20230117002"),
       {"20230117001", "20230117002"},
       W("Registros dañados pasados por alto (1)")},
      // A whole record that lost only its marks: nothing is lost.
      {18, "0" + F + line("20230118001") + rec("20230118002"), {"20230118001", "20230118002"}, ""},
      {19, "0" + F + line("20230119001") + F + rec("20230119002"), {"20230119001", "20230119002"}, ""},
  };
  for (const auto& c : cases)
    std::ofstream(MonthDir(2023, 1) + Two(c.day) + ".dbs", std::ios::binary) << c.bytes;

  SearchResult r = Scan({2023, 1, 10}, {2023, 1, 10});
  ASSERT_EQ(r.lines.size(), 1600u);
  EXPECT_EQ(Numbers(r).back(), "20230111600");
  EXPECT_TRUE(r.problems.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    r = Scan({2023, 1, c.day}, {2023, 1, c.day});
    EXPECT_EQ(Numbers(r), c.numbers);
    if (c.problem.empty()) {
      EXPECT_TRUE(r.problems.empty());
    } else {
      ASSERT_EQ(r.problems.size(), 1u);
      EXPECT_EQ(r.problems[0].file, DayFileName(2023, 1, c.day));
      EXPECT_EQ(r.problems[0].description, c.problem);
    }
  }
}

TEST_F(HistorySearchTest, FilesOfADayFolderThatAreNoServiceFilesAreNamedAndLeftAlone) {
  Generate();
  std::mt19937 bytes(16);
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(bytes() % 256);
  const std::string file = MonthDir(2023, 1) + "30/ruido.tti";
  std::ofstream(file, std::ios::binary) << noise;
  SearchResult r = Scan({2023, 1, 30}, {2023, 1, 30});
  EXPECT_EQ(Numbers(r), (std::vector<std::string>{"20230130001", "20230130002", "20230130003"}));
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].file, history_ + "2023-01\\30\\ruido.tti");
  EXPECT_EQ(r.problems[0].description, "No es un archivo de servicio");
  std::string after;
  osfile::ReadAll(file, after);
  EXPECT_EQ(after, noise);
}

// A service file stamped with a time that no date of the suite holds
// (after 9999-12-31, before the year 100) is listed without that time, and
// the search goes on.  ext4 keeps no such time, so the history lies on a
// tmpfs of its own, in a child with a mount namespace of its own.
TEST_F(HistorySearchTest, AFileStampedWithATimeThatIsNoDateIsListedWithoutIt) {
  std::filesystem::create_directories(history_);
  const std::optional<std::string> answer = testing_support::InChildWithTmpfs(history_, [this] {
    const struct {
      int day;
      const char* name;
      const char* numero;
      std::optional<std::time_t> stamp;
    } files[] = {
        {30, "A.tti", "20230130001", std::nullopt},
        {30, "B.tti", "20230130002", 253402387200},     // 10000-01-02
        {30, "C.tti", "20230130003", -62135596800},     // 0001-01-01
        {30, "SINPUNTO", "20230130004", 253402387200},  // read by the search itself, in turn
        {31, "D.tti", "20230131001", std::nullopt},
    };
    for (const auto& f : files) {
      ServiceFile(2023, 1, f.day, f.name,
                  {f.numero, "Calvaro", "P" + std::string(f.numero), "", "Movil 1", "", "", "", true});
      if (!f.stamp) continue;
      const timespec times[2] = {{*f.stamp, 0}, {*f.stamp, 0}};
      const std::string file = MonthDir(2023, 1) + Two(f.day) + "/" + f.name;
      if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) return std::string("no such time here");
    }
    const SearchResult r = Scan({2023, 1, 30}, {2023, 1, 31});
    std::string out;
    for (const std::string& n : Numbers(r)) out += n + " ";
    for (const SearchProblem& p : r.problems) out += p.file + ": " + p.description + " ";
    return out;
  });
  if (!answer) GTEST_SKIP() << "no mount namespace can be made here";
  if (*answer == "no such time here") GTEST_SKIP() << "the tmpfs keeps no such time";
  EXPECT_EQ(*answer, "20230130001 20230130002 20230130003 20230130004 20230131001 ");
}

TEST_F(HistorySearchTest, AHistoryFolderThatIsNotThereIsNamed) {
  Generate();
  for (const std::string& folder : {Path("Histor"), Path("Histor") + "/", std::string()}) {
    SearchFilters f;
    f.first = {2023, 1, 1};
    f.last = {2023, 12, 31};
    SearchResult r = ScanHistory(folder, f);
    EXPECT_TRUE(r.lines.empty()) << folder;
    ASSERT_EQ(r.problems.size(), 1u) << folder;
    EXPECT_EQ(r.problems[0].file, folder.empty() || folder.back() == '/' ? folder : folder + "\\");
    EXPECT_EQ(r.problems[0].description, W("No existe la carpeta del histórico"));
  }
  EXPECT_FALSE(std::filesystem::exists(Path("Histor")));
}

// A day-file service cannot be priced (it has no service file), so it
// counts as priced whatever its line carries, in either layout.
TEST_F(HistorySearchTest, DayFileServicesCountAsPricedAndSinPrecioReadsNoDayFile) {
  auto current = [](const std::string& numero, const std::string& radius, const std::string& total) {
    ServiceRecord r;
    r.Numero = numero;
    r.Empresa = "Calvaro Asistencia";
    r.FinalRadioCobertura = radius;
    r.FinalPrecioTotal = total;
    return ModOstrevo::ServiceToLine(r);
  };
  auto older = [](const std::string& numero, const std::string& total, bool users) {
    std::vector<std::string> fields(users ? 33 : 29);
    fields[5] = "Calvaro Asistencia";
    fields[11] = total;
    for (size_t i = 13; i <= 17; ++i) fields[i] = "20230110101500";
    fields[20] = numero;
    std::string line;
    for (const std::string& f : fields) line += f + "\t";
    return line;
  };
  const std::vector<std::string> lines{
      current("20230110001", "", "0"),    // no price: total 0, no radius option
      current("20230110002", "", ""),     // no total at all
      current("20230110003", "0", "0"),   // priced at zero
      current("20230110004", "1", "95"),  // priced
      older("20230110005", "0", false),   // older layout, no price
      older("20230110006", "7", true),    // older layout with the users, priced
  };
  FileDBTable t;
  for (size_t i = 0; i < lines.size(); ++i) {
    t.Set(i, 0, std::to_string(i));
    t.Set(i, 1, lines[i]);
  }
  std::filesystem::create_directories(MonthDir(2023, 1));
  ASSERT_TRUE(AddsFileDB::FileDB_Grabar(DayFileName(2023, 1, 10), t));
  // A day file that no reading could take: only a read names it.
  std::ofstream(MonthDir(2023, 1) + "11.dbs") << "basura sin separadores";
  ServiceFile(2023, 1, 11, "A.tti", {"20230111001", "Calvaro Asistencia", "P1", "", "", "", "", "", false});
  ServiceFile(2023, 1, 11, "B.tti", {"20230111002", "Calvaro Asistencia", "P2", "", "", "", "", "0", true});

  const std::vector<std::string> dayLines{"20230110001", "20230110002", "20230110003",
                                          "20230110004", "20230110005", "20230110006"};
  std::vector<std::string> all = dayLines;
  all.insert(all.end(), {"20230111001", "20230111002"});
  std::vector<std::string> priced = dayLines;
  priced.push_back("20230111002");
  const struct {
    PriceFilter price;
    std::vector<std::string> numbers;
    bool dayFilesRead;
  } cases[] = {
      {PriceFilter::All, all, true},
      {PriceFilter::Priced, priced, true},
      {PriceFilter::Unpriced, {"20230111001"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.price));
    SearchResult r = Scan({2023, 1, 10}, {2023, 1, 11}, c.price);
    EXPECT_EQ(Numbers(r), c.numbers);
    EXPECT_EQ(r.problems.size(), c.dayFilesRead ? 1u : 0u);
    if (c.dayFilesRead && !r.problems.empty()) {
      EXPECT_EQ(r.problems[0].file, DayFileName(2023, 1, 11));
    }
  }
}

TEST_F(HistorySearchTest, ManyDaysReadAheadGiveTheListsOfAReadInOrder) {
  // Many days, so that the day folders are read ahead of the search; some
  // services take their number as they are read, in the order of the
  // search, and a name without extension is looked up as the reader does.
  std::vector<std::string> expected;
  for (int d = 1; d <= 28; ++d) {
    for (int k = 1; k <= 5; ++k) {
      const std::string numero = "202302" + Two(d) + "00" + std::to_string(k);
      const bool placeholder = (d + k) % 7 == 0;
      ServiceFile(2023, 2, d, "S" + std::to_string(k) + ".tti",
                  {placeholder ? "" : numero, "Calvaro", "P" + std::to_string(d * 10 + k), "", "Movil 1", "",
                   "", std::to_string(d + k), true});
      expected.push_back(placeholder ? "new" : numero);
    }
  }
  ServiceFile(2023, 2, 9, "SIN", {"20230209999", "Calvaro", "Q", "", "Movil 1", "", "", "1", true});
  expected.insert(expected.begin() + 8 * 5 + 5, "20230209999");  // listed after S5.tti
  SearchResult r = Scan({2023, 2, 1}, {2023, 2, 28});
  const auto numbers = Numbers(r);
  ASSERT_EQ(numbers.size(), expected.size());
  const std::string today = AddsCore::Var_DateToString(DateTime::Now()).substr(0, 8);
  int taken = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (expected[i] != "new") {
      EXPECT_EQ(numbers[i], expected[i]) << i;
      continue;
    }
    // Numbers are taken one after another, in the order of the lists.
    char want[16];
    std::snprintf(want, sizeof want, "%03d", ++taken);
    EXPECT_EQ(numbers[i], today + want) << i;
  }
  EXPECT_GT(taken, 0);
  ASSERT_EQ(r.display.size(), r.lines.size());
  EXPECT_NE(r.display[0].find("|S1.tti|" + history_ + "2023-02\\01\\|"), std::string::npos) << r.display[0];
  EXPECT_TRUE(r.problems.empty());
}

// Day files are read ahead of the search, each after an append that is
// running on it: the record being written is found whole, never named as
// damaged, on whichever day of the range it is.
TEST_F(HistorySearchTest, ADayFileReadAheadWaitsForARunningAppend) {
  for (int d = 1; d <= 20; ++d)
    DayFile(2023, 4, d,
            {{"202304" + Two(d) + "001", "Calvaro Asistencia", "P", "", "Movil 1", "", "", "9", true}});
  size_t appended = 0;
  for (int day : {1, 6, 19}) {
    SCOPED_TRACE(day);
    const std::string numero = "202304" + Two(day) + "002";
    const std::string record =
        "1\xF4" + LineOf({numero, "Dunesca Seguros", "Q", "", "Movil 2", "", "", "7", true}) + "\xF4\xF5";
    posix_io::UniqueFd writer(
        ::open((MonthDir(2023, 4) + Two(day) + ".dbs").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_TRUE(writer);
    ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);
    ASSERT_TRUE(posix_io::WriteAll(writer.get(), record.substr(0, record.size() / 2)));
    std::thread finish([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      posix_io::WriteAll(writer.get(), record.substr(record.size() / 2));
      ::flock(writer.get(), LOCK_UN);
    });
    const SearchResult r = Scan({2023, 4, 1}, {2023, 4, 20});
    finish.join();
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].file << " " << r.problems[0].description;
    const std::vector<std::string> numbers = Numbers(r);
    ASSERT_EQ(numbers.size(), 20u + ++appended);
    const auto first = std::find(numbers.begin(), numbers.end(), "202304" + Two(day) + "001");
    ASSERT_NE(first, numbers.end());
    ASSERT_NE(first + 1, numbers.end());
    EXPECT_EQ(first[1], numero) << "right after the day's first service";
  }
}

}  // namespace

// A FIFO or a device where the search expects a file (a day file, a file
// of a day folder, a link to a device there) is named as a file that
// cannot be read and passed over at once; the search goes on to its end.
// Run in a child: a search that met one of them once never ended.
TEST_F(HistorySearchTest, FifosAndDevicesInTheHistoryAreNamedAndTheSearchGoesOn) {
  ServiceFile(2023, 5, 1, "S1.tti",
              {"20230501001", "Calvaro Asistencia", "P1", "", "Movil 1", "", "", "9", true});
  ASSERT_EQ(::mkfifo((MonthDir(2023, 5) + "01/tubo.tti").c_str(), 0666), 0);
  const bool device = ::mknod(Path("cero").c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0;
  if (device) std::filesystem::create_symlink(Path("cero"), MonthDir(2023, 5) + "01/cero.tti");
  ASSERT_EQ(::mkfifo((MonthDir(2023, 5) + "02.dbs").c_str(), 0666), 0);
  ServiceFile(2023, 5, 2, "S2.tti",
              {"20230502001", "Calvaro Asistencia", "P2", "", "Movil 1", "", "", "9", true});
  DayFile(2023, 5, 3, {{"20230503001", "Calvaro Asistencia", "P3", "", "Movil 1", "", "", "9", true}});

  const std::string day1 = MonthFolder(history_, 2023, 5) + "01\\";
  const std::string unreadable = "=No se pudo leer el archivo;";
  std::string want = "20230501001,20230502001,20230503001,|";
  if (device) want += day1 + "cero.tti" + unreadable;
  want += day1 + "tubo.tti" + unreadable + DayFileName(2023, 5, 2) + unreadable;
  testing_support::ChildRun how;
  how.limit = std::chrono::seconds(60);
  EXPECT_EQ(testing_support::RunInChild(
                [&] {
                  return Told(Scan({2023, 5, 1}, {2023, 5, 3}));
                },
                how)
                .value_or("never ended"),
            want);
}

// A program that holds a day file's append lock and writes nothing more
// (stopped) holds the search up for a bounded time only; that day file is
// then read as it stands and named in the closing list, so a service it may
// be writing is not missed in silence.  Its half-written record is what it
// is writing, not a damaged one.
TEST_F(HistorySearchTest, ADayFileThatAStoppedWriterHoldsIsReadAsItStandsAndNamed) {
  for (int d = 1; d <= 3; ++d)
    DayFile(2023, 6, d,
            {{"202306" + Two(d) + "001", "Calvaro Asistencia", "P", "", "Movil 1", "", "", "9", true}});
  const std::string half =
      "1\xF4" +
      LineOf({"20230602002", "Dunesca Seguros", "Q", "", "Movil 2", "", "", "7", true}).substr(0, 40);
  for (const std::string& written : {std::string(), half}) {
    SCOPED_TRACE(written.size());
    const std::string file = MonthDir(2023, 6) + "02.dbs";
    testing_support::StoppedHolder writer([&](const auto& held) {
      posix_io::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
      if (fd && ::flock(fd.get(), LOCK_EX) == 0 && posix_io::WriteAll(fd.get(), written)) held();
    });
    ASSERT_TRUE(writer.started());
    const SearchResult r = Scan({2023, 6, 1}, {2023, 6, 3});
    writer.End();
    EXPECT_EQ(Numbers(r), (std::vector<std::string>{"20230601001", "20230602001", "20230603001"}));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].file, DayFileName(2023, 6, 2));
    EXPECT_EQ(r.problems[0].description,
              W("Otro programa no terminó de escribir en el archivo: se leyó sin esperarlo"));
    // The next append cuts the stopped writer's half record off.
    ASSERT_TRUE(
        AddsFileDB::FileDB_Agregar(file, "2", LineOf({"20230602003", "X", "Q", "", "M", "", "", "", true})));
    EXPECT_EQ(Numbers(Scan({2023, 6, 2}, {2023, 6, 2})),
              (std::vector<std::string>{"20230602001", "20230602003"}));
    DayFile(2023, 6, 2, {{"20230602001", "Calvaro Asistencia", "P", "", "Movil 1", "", "", "9", true}});
  }
}

// A program that holds the counter's lock and is stopped costs a search
// one wait for it, not one for each service that is to take its number:
// those are listed with their placeholder and named, and the window is
// served its events all through the wait.  Once the holder is gone, the
// next search numbers them.
TEST_F(HistorySearchTest, AStoppedHolderOfTheCounterCostsTheSearchOneWait) {
  constexpr int kFiles = 8;
  const std::string counters = ServicesToNumber(kFiles);
  const std::string before = ReadBytes(counters);
  testing_support::StoppedHolder holder([](const auto& held) {
    std::string base = ModOstrevo::BaseFolder;
    ModOstrevo::ServiceCounter counter(base);
    held();
  });
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(::kill(holder.pid(), SIGSTOP), 0);

  std::vector<pump::Millis> pumped;
  pump::SetEventPump([&pumped] { pumped.push_back(pump::Now()); });
  const pump::Millis start = pump::Now();
  const SearchResult r = Scan({2023, 7, 1}, {2023, 7, 31});
  const pump::Millis end = pump::Now();
  pump::SetEventPump({});
  holder.End();

  const std::vector<std::string> numbers = Numbers(r);
  ASSERT_EQ(numbers.size(), static_cast<size_t>(kFiles));
  ASSERT_EQ(r.problems.size(), static_cast<size_t>(kFiles));
  for (int d = 1; d <= kFiles; ++d) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(numbers[d - 1].ends_with("998")) << numbers[d - 1];
    EXPECT_EQ(r.problems[d - 1].file, MonthFolder(history_, 2023, 7) + Two(d) + "\\S.tti");
    EXPECT_EQ(r.problems[d - 1].description,
              "No se pudo numerar el servicio: otro programa tiene bloqueado Contadores.ini");
    EXPECT_NE(ReadBytes(MonthDir(2023, 7) + Two(d) + "/S.tti").find("Numero=\r\n"), std::string::npos);
  }
  EXPECT_EQ(ReadBytes(counters), before);
  // One wait, whole: as long as a lock is waited for, and nowhere near
  // one a file (a hang guard, with room for a slow machine).
  EXPECT_GE(end - start, osfile::kLockWaitMs);
  EXPECT_LT(end - start, 3 * osfile::kLockWaitMs);
  // The window's events were served all through the wait, not once it ran out.
  pumped.insert(pumped.begin(), start);
  pumped.push_back(end);
  pump::Millis longest = 0;
  for (size_t i = 1; i < pumped.size(); ++i) longest = std::max(longest, pumped[i] - pumped[i - 1]);
  EXPECT_LT(longest, osfile::kLockWaitMs / 2);

  const SearchResult again = Scan({2023, 7, 1}, {2023, 7, 31});
  EXPECT_TRUE(again.problems.empty());
  for (const std::string& n : Numbers(again)) EXPECT_FALSE(n.ends_with("998")) << n;
}

// A counter whose lock cannot be had for no other holder (its lock file is
// a folder here): every service that was to take its number keeps the
// placeholder and is named with the error, at once, and nothing is taken
// from the counter.
TEST_F(HistorySearchTest, AServiceTheCounterCouldNotNumberIsNamedWithTheError) {
  const std::string counters = ServicesToNumber(3);
  const std::string before = ReadBytes(counters);
  std::filesystem::create_directory(counters + ".lck");

  const pump::Millis start = pump::Now();
  const SearchResult r = Scan({2023, 7, 1}, {2023, 7, 31});
  EXPECT_LT(pump::Now() - start, osfile::kLockWaitMs) << "no wait for a lock that nobody holds";
  ASSERT_EQ(r.problems.size(), 3u);
  for (const SearchProblem& p : r.problems) {
    SCOPED_TRACE(p.file);
    EXPECT_TRUE(p.description.starts_with("No se pudo numerar el servicio: No se pudo bloquear "))
        << p.description;
    EXPECT_TRUE(p.description.ends_with("Contadores.ini.")) << p.description;
  }
  for (const std::string& n : Numbers(r)) EXPECT_TRUE(n.ends_with("998")) << n;
  EXPECT_EQ(ReadBytes(counters), before);

  std::filesystem::remove(counters + ".lck");
  const SearchResult again = Scan({2023, 7, 1}, {2023, 7, 31});
  EXPECT_TRUE(again.problems.empty());
  for (const std::string& n : Numbers(again)) EXPECT_FALSE(n.ends_with("998")) << n;
}

// The search of another operator over every odd place of the counter's
// lock file, planted by someone else: a regular one (or a link to one)
// serves and the services take their numbers; a FIFO, a device, a socket
// or a folder (or a link to one) fails the lock at once, the search ends
// (a bounded child) and names every service it could not number.
TEST_F(HistorySearchTest, ALockFilePlantedAsNoRegularFileNamesTheServicesAtOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run the search as another user";
  std::filesystem::permissions(dir_, static_cast<std::filesystem::perms>(0755));
  testing_support::OddPlaceOptions options{"Contadores.ini",
                                           "[Servicio]\r\nUltimo Prefijo=20230701\r\nUltimo Numero=004\r\n",
                                           "Contadores.ini.lck"};
  options.stepUser = testing_support::kOtherUser;
  for (const testing_support::OddPlace& p : testing_support::MakeOddPlaces(Path("odd"), options)) {
    SCOPED_TRACE(p.label);
    ServicesToNumber(3);
    for (const auto& e : std::filesystem::recursive_directory_iterator(history_))
      ::lchown(e.path().c_str(), testing_support::kOtherUser, testing_support::kOtherGroup);
    ::lchown(history_.c_str(), testing_support::kOtherUser, testing_support::kOtherGroup);
    const std::string planted = testing_support::PlantedState(p);
    ModOstrevo::BaseFolder = p.suiteFolder + "\\";
    testing_support::ChildRun how;
    how.limit = std::chrono::seconds(60);
    how.asOtherUser = true;
    const std::optional<std::string> told = testing_support::RunInChild(
        [&] {
          return Told(Scan({2023, 7, 1}, {2023, 7, 31}));
        },
        how);
    ASSERT_TRUE(told.has_value()) << "the search never ended";
    const bool refused = p.outcome == testing_support::OddOutcome::Refused &&
                         p.kind != testing_support::OddKind::OthersFileSticky;
    const std::string numbers = told->substr(0, told->find('|'));
    const std::string problems = told->substr(told->find('|') + 1);
    std::string named;
    for (int d = 1; d <= 3; ++d)
      named += MonthFolder(history_, 2023, 7) + Two(d) +
               "\\S.tti=No se pudo numerar el servicio: No se pudo bloquear " + p.suiteFolder +
               "\\Contadores.ini.;";
    // Each service keeps its placeholder, or each took a number of today.
    const size_t placeholders = [&] {
      size_t n = 0;
      for (size_t at = numbers.find("998,"); at != std::string::npos; at = numbers.find("998,", at + 1)) ++n;
      return n;
    }();
    if (refused) {
      EXPECT_EQ(problems, named);
      EXPECT_EQ(placeholders, 3u) << numbers;
      EXPECT_EQ(ReadBytes(p.target), options.content);
    } else if (p.outcome == testing_support::OddOutcome::RealFile) {
      EXPECT_EQ(problems, "");
      EXPECT_EQ(placeholders, 0u) << numbers;
      EXPECT_NE(ReadBytes(p.target).find("Ultimo Numero=003"), std::string::npos);
    }
    EXPECT_EQ(testing_support::PlantedState(p), planted);
  }
}

namespace pellamar {
namespace {

// Pellamar in a suite folder whose name Windows-1252 cannot spell (or that
// holds "\"), beside a sibling spelled the same with a history and a
// counter of its own: the search finds its own folder's services, a
// service file of its own history takes its number from its own counter,
// and so does the next number; the sibling stays byte for byte.
class OddSuiteFolder : public TempDirTest {
 protected:
  ConfigSnapshot config_;
};

TEST_F(OddSuiteFolder, SearchAndNumberingWorkInTheSuitesOwnFolderOnly) {
  int n = 0;
  for (const auto& p : testing_support::SiblingFolderTable()) {
    SCOPED_TRACE(p.mine);
    const std::filesystem::path box = dir_ / std::to_string(++n);
    auto dayFile = [](const std::string& suite, const std::string& number) {
      FileDBTable t;
      ServiceRecord r;
      r.Numero = number;
      r.Empresa = "NORTE";
      r.FinalPrecioTotal = "100";
      r.FinalRadioCobertura = "1";
      t.Set(0, 0, "0");
      t.Set(0, 1, ModOstrevo::ServiceToLine(r));
      return AddsFileDB::FileDB_Grabar(suite + "\\Historico\\2023-01\\30.dbs", t);
    };
    std::filesystem::create_directories(box / p.mine / "Historico/2023-01");
    std::filesystem::create_directories(box / p.sibling / "Historico/2023-01");
    // The sibling's files are made elsewhere and copied in by their names
    // on disk: its suite form is never given, as the program never sees it.
    std::filesystem::create_directories(box / "aparte/Historico/2023-01");
    ASSERT_TRUE(dayFile(ospath::SuiteForm((box / "aparte").string()), "20230130009"));
    std::filesystem::copy_file(box / "aparte/Historico/2023-01/30.dbs",
                               box / p.sibling / "Historico/2023-01/30.dbs");
    const std::string mine = ospath::SuiteForm((box / p.mine).string());
    WriteBytes((box / p.sibling / "Contadores.ini").string(), "[Contadores]\r\nUltimo=20230130009\r\n");
    // A service to be numbered in each day folder.
    const std::string toNumber =
        "[Cliente]\r\nNombre=NORTE\r\n[Vehiculo]\r\nPatente=P1\r\n[Servicio]\r\nNumero=\r\n";
    for (const std::string& suite : {p.mine, p.sibling})
      WriteBytes((box / suite / "Historico/2023-01/30/S.tti").string(), toNumber);
    ModOstrevo::BaseFolder = mine + "\\";
    ModOstrevo::HistoryFolder = mine + "\\Historico\\";
    const std::filesystem::path siblingRoot = box / p.SiblingRoot();
    const std::string before = testing_support::FolderTree(siblingRoot);
    ASSERT_TRUE(dayFile(mine, "20230130001"));

    SearchFilters f;
    f.first = {2023, 1, 30};
    f.last = {2023, 1, 30};
    const SearchResult r = ScanHistory(mine + "\\Historico\\", f);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].file << " " << r.problems[0].description;
    std::string line = r.lines[0];
    EXPECT_EQ(ModOstrevo::LineToService(line).Numero, "20230130001");
    line = r.lines[1];
    const std::string taken = ModOstrevo::LineToService(line).Numero;
    EXPECT_EQ(taken.substr(8), "001");
    EXPECT_NE(
        ReadBytes((box / p.mine / "Historico/2023-01/30/S.tti").string()).find("Numero=" + taken + "\r\n"),
        std::string::npos);

    std::string base = mine;
    const std::string number = ModOstrevo::NextServiceNumber(base);
    EXPECT_EQ(number.substr(8), "002");
    EXPECT_TRUE(std::filesystem::exists(box / p.mine / "Contadores.ini"));
    EXPECT_EQ(testing_support::FolderTree(siblingRoot), before);
  }
}

}  // namespace
}  // namespace pellamar
