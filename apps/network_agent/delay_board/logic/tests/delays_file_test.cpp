// The delays file and the zone rows, without windows: reading a file into
// rows (defaults, odd lines), writing rows back, stepping a delay, the
// minute count and the rule that an unchanged recent file is not rewritten.
#include "apps/network_agent/delay_board/logic/delays_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace {

using demoras::MakeRow;

DateTime At(int h, int m, int s = 0) { return DateTime::FromParts(2026, 12, 15, h, m, s); }

// Sets the file's last write to the local time `when`.
void SetWriteTime(const std::string& native, DateTime when) {
  DateTime::Parts p = when.Split();
  std::tm tm{};
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = p.hour;
  tm.tm_min = p.minute;
  tm.tm_sec = p.second;
  tm.tm_isdst = -1;
  struct utimbuf times {};
  times.actime = times.modtime = std::mktime(&tm);
  ASSERT_EQ(::utime(native.c_str(), &times), 0);
}

TEST(DelayRows, ZoneAndDelayOfARow) {
  EXPECT_EQ(MakeRow("Grua", "00:45"), "Grua\t00:45\t");
  EXPECT_EQ(demoras::RowZone("Grua\t00:45\t"), "Grua");
  EXPECT_EQ(demoras::RowDelay("Grua\t00:45\t"), "00:45");
  // A row read from a file may carry more after its delay.
  EXPECT_EQ(demoras::RowDelay("Norte\t00:30\tmas\t"), "00:30");
  EXPECT_EQ(demoras::RowDelay("Norte\t00:30"), "00:30");
  EXPECT_EQ(demoras::RowZone("Norte"), "Norte");
  EXPECT_EQ(demoras::RowDelay("Norte"), "");
  EXPECT_EQ(demoras::RowDelay("Norte\t\t"), "");
}

TEST(DelayRows, NoTextGivesTheTwoDefaultRows) {
  EXPECT_EQ(demoras::RowsFromText(""), (std::vector<std::string>{"Mecanica\t00:00\t", "Grua\t00:00\t"}));
}

TEST(DelayRows, FileOrderKeptAndOnlyMissingDefaultsAppended) {
  // "grua" in lower case counts as Grua; the row keeps the file's spelling.
  EXPECT_EQ(demoras::RowsFromText("grua\t00:45\t\r\nNorte\t01:00\t\r\n"),
            (std::vector<std::string>{"grua\t00:45\t\t", "Norte\t01:00\t\t", "Mecanica\t00:00\t"}));
  EXPECT_EQ(demoras::RowsFromText("Sur\t00:10\t\r\nMECANICA\t00:20\t\r\nGRUA\t00:30\t\r\n"),
            (std::vector<std::string>{"Sur\t00:10\t\t", "MECANICA\t00:20\t\t", "GRUA\t00:30\t\t"}));
}

TEST(DelayRows, OddLinesOfAHandEditedFile) {
  struct Case {
    const char* text;
    std::vector<std::string> zonesAndDelays;  // zone, delay, zone, delay...
  } cases[] = {
      // A space in place of the TAB.
      {"Norte 00:30\r\n", {"Norte", "00:30", "Mecanica", "00:00", "Grua", "00:00"}},
      // Spaces around the delay are trimmed.
      {"Norte\t  00:30  \r\n", {"Norte", "00:30", "Mecanica", "00:00", "Grua", "00:00"}},
      // The last line needs no line end.
      {"Grua\t00:15\t\r\nMecanica\t00:05\t", {"Grua", "00:15", "Mecanica", "00:05"}},
      // A blank line, or several, loses none of the zones after it.
      {"\r\nNorte\t00:10\t\r\n\r\n\r\nSur\t00:20\t\r\nEste\t00:30\t\r\n",
       {"Norte", "00:10", "Sur", "00:20", "Este", "00:30", "Mecanica", "00:00", "Grua", "00:00"}},
      // Accented names are kept byte for byte.
      {"Regi\xF3n\t00:40\t\r\n", {"Regi\xF3n", "00:40", "Mecanica", "00:00", "Grua", "00:00"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& row : demoras::RowsFromText(c.text)) {
      got.push_back(demoras::RowZone(row));
      got.push_back(demoras::RowDelay(row));
    }
    EXPECT_EQ(got, c.zonesAndDelays) << c.text;
  }
}

TEST(DelayRows, BlankLinesAreDroppedAsWhenTheyWereCutOneByOne) {
  // Blank lines as they were first taken out: one CR LF of the first pair
  // of them at a time, after those at the start.
  auto cutOneByOne = [](std::string text) {
    while (text.rfind("\r\n", 0) == 0) text.erase(0, 2);
    size_t at;
    while ((at = text.find("\r\n\r\n")) != std::string::npos) text.erase(at, 2);
    return text;
  };
  std::vector<std::string> texts = {"\r\n\r\nNorte\t00:10\t\r\n\r\n\r\nSur\t00:20\t\r\n\r\n",
                                    "\r\r\n\r\n\nGrua\t00:45\r\n", "\r\n", "a\r\n\r\r\n\n\r\nb"};
  std::mt19937 draw(8);
  const std::string alphabet = "\r\n\ta ";
  for (int i = 0; i < 2000; ++i) {
    std::string t(draw() % 30, ' ');
    for (char& c : t) c = alphabet[draw() % alphabet.size()];
    texts.push_back(t);
  }
  for (const auto& t : texts) EXPECT_EQ(demoras::RowsFromText(t), demoras::RowsFromText(cutOneByOne(t))) << t;
}

TEST(DelayRows, TextHasOneLinePerRowWithTabsAndCrLf) {
  EXPECT_EQ(demoras::TextFromRows({}), "");
  EXPECT_EQ(demoras::TextFromRows({"Mecanica\t00:00\t", "Grua\t00:45\t"}),
            "Mecanica\t00:00\t\r\nGrua\t00:45\t\r\n");
  // Whatever a row carries after its delay stays out of the file.
  EXPECT_EQ(demoras::TextFromRows({"Norte\t00:30\tmas\t"}), "Norte\t00:30\t\r\n");
  // Read and written back, a file in the board's own form is unchanged.
  const std::string text = "Norte\t00:30\t\r\nMecanica\t00:00\t\r\nGrua\t--:--\t\r\n";
  EXPECT_EQ(demoras::TextFromRows(demoras::RowsFromText(text)), text);
}

TEST(DelayRows, TypedZoneNamesCannotSplitALine) {
  EXPECT_EQ(demoras::CleanZoneName("Zona\tNorte"), "Zona Norte");
  EXPECT_EQ(demoras::CleanZoneName("Sur\r\n"), "Sur  ");
  EXPECT_EQ(demoras::CleanZoneName("Oeste"), "Oeste");
}

TEST(DelayStep, FifteenMinutesEitherWay) {
  struct Case {
    const char* from;
    int minutes;
    const char* to;
  } cases[] = {
      {"00:00", 15, "00:15"},  {"1:30", 15, "01:45"},   {"23:45", 15, "00:00"},  {"23:50", 15, "00:05"},
      {"--:--", 15, "00:15"},  {"", 15, "00:15"},       {"abc", 15, "00:15"},    {"10:30:45", 15, "10:45"},
      {"01:00", -15, "00:45"}, {"00:15", -15, "00:00"}, {"00:10", -15, "00:00"}, {"00:00", -15, "00:00"},
      {"--:--", -15, "00:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(demoras::StepDelay(c.from, c.minutes), c.to) << c.from << " " << c.minutes;
}

TEST(DelayStep, ADateIsTakenByItsTimeOfDay) {
  EXPECT_EQ(demoras::StepDelay("15/12/2026", 15), "00:15");
  EXPECT_EQ(demoras::StepDelay("15/12/2026 10:00", 15), "10:15");
}

TEST(DelayMinutes, MinuteBoundariesCrossed) {
  EXPECT_EQ(demoras::MinutesBetween(At(10, 0, 30), At(10, 0, 59)), 0);
  EXPECT_EQ(demoras::MinutesBetween(At(10, 0, 59), At(10, 1, 0)), 1);
  EXPECT_EQ(demoras::MinutesBetween(At(10, 0, 30), At(10, 20, 59)), 20);
  EXPECT_EQ(demoras::MinutesBetween(At(10, 0, 30), At(10, 21, 0)), 21);
  EXPECT_EQ(demoras::MinutesBetween(At(23, 59, 59), DateTime::FromParts(2026, 12, 16, 0, 0, 0)), 1);
  EXPECT_EQ(demoras::MinutesBetween(At(10, 5), At(10, 0)), -5);
  // The zero date lies far back.
  EXPECT_GT(demoras::MinutesBetween(DateTime(), At(10, 0)), 60LL * 24 * 365 * 100);
}

class DelaysFileTest : public TempDirTest {
 protected:
  std::string File() const { return ospath::SuiteForm(Path("OstrevoDemoras.txt")); }
  std::string Native() const { return Path("OstrevoDemoras.txt"); }
};

TEST_F(DelaysFileTest, PathsUnderTheProgramFolder) {
  EXPECT_EQ(demoras::DelaysFilePath("C:\\Ostrevo"), "C:\\Ostrevo\\OstrevoDemoras.txt");
  EXPECT_EQ(demoras::SoundFolder("C:\\Ostrevo"), "C:\\Ostrevo\\resources\\");
}

TEST_F(DelaysFileTest, MissingFileIsWrittenWithTheRows) {
  const auto outcome = demoras::SaveDelaysFile(File(), demoras::RowsFromText(""), DateTime::Now());
  EXPECT_TRUE(outcome.written);
  EXPECT_FALSE(outcome.skipped);
  EXPECT_EQ(ReadBytes(Native()), "Mecanica\t00:00\t\r\nGrua\t00:00\t\r\n");
}

TEST_F(DelaysFileTest, SameTextIsRewrittenOnlyOnceItIsThirtyMinutesOld) {
  const std::string text = "Mecanica\t00:00\t\r\nGrua\t00:45\t\r\n";
  const std::vector<std::string> rows = {"Mecanica\t00:00\t", "Grua\t00:45\t"};
  WriteBytes(Native(), text);
  const DateTime written = DateTime::Now();
  SetWriteTime(Native(), written);
  const DateTime base = demoras::FileWriteTime(File()).value();

  // 29 minute boundaries later: left alone.
  auto outcome = demoras::SaveDelaysFile(File(), rows, DateTime(base.serial + 29.0 / 1440));
  EXPECT_TRUE(outcome.skipped);
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(demoras::FileWriteTime(File())->serial, base.serial);

  // 30: written again, with the same text.
  outcome = demoras::SaveDelaysFile(File(), rows, DateTime(base.serial + 30.0 / 1440));
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(ReadBytes(Native()), text);
}

TEST_F(DelaysFileTest, ChangedTextIsWrittenAtOnce) {
  WriteBytes(Native(), "Mecanica\t00:00\t\r\nGrua\t00:00\t\r\n");
  auto outcome = demoras::SaveDelaysFile(File(), {"Mecanica\t00:00\t", "Grua\t00:15\t"}, DateTime::Now());
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(ReadBytes(Native()), "Mecanica\t00:00\t\r\nGrua\t00:15\t\r\n");
  // No rows: an empty file, never a stale one.
  outcome = demoras::SaveDelaysFile(File(), {}, DateTime::Now());
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(ReadBytes(Native()), "");
}

TEST_F(DelaysFileTest, AFailedWriteSaysSo) {
  // The file's place is a folder: nothing can replace it.
  std::filesystem::create_directory(Native());
  const auto outcome = demoras::SaveDelaysFile(File(), {"Grua\t00:15\t"}, DateTime::Now());
  EXPECT_FALSE(outcome.written);
  EXPECT_FALSE(outcome.skipped);
  EXPECT_TRUE(std::filesystem::is_directory(Native()));
}

TEST_F(DelaysFileTest, LoadTellsMissingFromRead) {
  osfile::ReadStatus status;
  auto rows = demoras::LoadDelaysFile(File(), status);
  EXPECT_EQ(status, osfile::ReadStatus::Missing);
  EXPECT_EQ(rows.size(), 2u);
  WriteBytes(Native(), "Norte\t00:30\t\r\n");
  rows = demoras::LoadDelaysFile(File(), status);
  EXPECT_EQ(status, osfile::ReadStatus::Ok);
  EXPECT_EQ(demoras::RowZone(rows.at(0)), "Norte");
  EXPECT_EQ(rows.size(), 3u);
}

TEST_F(DelaysFileTest, WriteTimeOfAMissingFileIsUnknown) {
  EXPECT_FALSE(demoras::FileWriteTime(File()).has_value());
  WriteBytes(Native(), "x");
  SetWriteTime(Native(), At(10, 0, 30));
  const DateTime::Parts p = demoras::FileWriteTime(File())->Split();
  EXPECT_EQ(p.hour, 10);
  EXPECT_EQ(p.minute, 0);
  EXPECT_EQ(p.second, 30);
}

}  // namespace
