/*
 * Checks the log writer, wave playing and the data-source settings against real files in a scratch
 * folder that stands for drive C:. The fixture puts a recording player in place of the outside
 * one, so calls through AddsSystem start no program unless a test removes it. Player, log folder,
 * event pump and drive map are process-wide, so what a test changes has to be put back before the
 * next one runs. Some checks depend on the machine: the program's real folder, its installed
 * sounds and its player.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "core/adds_core.h"
#include "core/base/event_pump.h"
#include "core/files/os_path.h"
#include "core/system/adds_system.h"
#include "test_support/drives.h"

namespace fs = std::filesystem;

namespace {

// Notes each request as path plus mode, "x.wav async" for instance, and answers with whatever
// works and devices hold. A play that answers false is noted too.
class FakePlayer : public WavePlayer {
 public:
  bool Play(const std::string& file, bool async) override {
    plays.push_back(file + (async ? " async" : " sync"));
    return works;
  }
  int Devices() override { return devices; }
  std::vector<std::string> plays;
  bool works = true;
  int devices = 0;
};

}  // namespace

class SystemTest : public TempDirTest {
 protected:
  // dir_ belongs to the base, so its SetUp goes first. The maps are reloaded once the variable is
  // set, so that "C:\" paths lead to the scratch folder.
  void SetUp() override {
    TempDirTest::SetUp();
    ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string()).c_str(), 1);
    ospath::ReloadMaps();
    AddsSystem::SetWavePlayer(&player_);
  }
  // The player is a member of this fixture and the pumps count in locals of the tests, so neither
  // may stay registered past the test.
  void TearDown() override {
    AddsSystem::SetWavePlayer(nullptr);
    ::unsetenv("OSTREVO_DRIVES");
    ospath::ReloadMaps();
    pump::SetEventPump({});
    TempDirTest::TearDown();
  }
  FakePlayer player_;
};

TEST_F(SystemTest, LogAppendsStampedLinesAndCreatesFolders) {
  int pumped = 0;
  pump::SetEventPump([&] { ++pumped; });
  // The test makes neither "Log" nor "2026-12", so the append itself has to.
  EXPECT_FALSE(AddsSystem::App_Log("Inicio", "ok", "C:\\Log\\2026-12\\15.log"));
  EXPECT_FALSE(AddsSystem::App_Log("Fin", "dos\tpartes\r\nlinea", "C:\\Log\\2026-12\\15.log"));
  EXPECT_EQ(pumped, 2);
  std::string log = ReadBytes(Path("Log/2026-12/15.log"));
  // regex_match covers the whole file, so the two lines must stand in call order with nothing
  // between them. The tab and line break inside the second description pass through unescaped.
  std::regex line(
      "\\[\\d{2}-\\d{2}-\\d{4} \\d{2}:\\d{2}:\\d{2}\\]\tInicio\tok\r\n"
      "\\[\\d{2}-\\d{2}-\\d{4} \\d{2}:\\d{2}:\\d{2}\\]\tFin\tdos\tpartes\r\nlinea\r\n");
  EXPECT_TRUE(std::regex_match(log, line)) << log;
  // The stamp is today's, day first.
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char today[16];
  std::strftime(today, sizeof today, "[%d-%m-%Y ", &tm);
  // rfind from position 0 can match only at the start, which makes this a starts-with check.
  EXPECT_EQ(log.rfind(today, 0), 0u) << log;
}

TEST_F(SystemTest, LogByDefaultGoesToTheProgramsMonthFolder) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char rel[32];
  std::strftime(rel, sizeof rel, "Log/%Y-%m/%d.log", &tm);
  char exe[4096];
  // readlink adds no terminating NUL, so the length n bounds the string below.
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string file = fs::path(std::string(exe, static_cast<size_t>(n))).parent_path() / rel;
  // This log lies beside the test program, outside the scratch folder, and can hold lines of
  // earlier runs. Process id and time mark the one to look for.
  std::string marker = "marca " + std::to_string(::getpid()) + " " + std::to_string(now);
  AddsSystem::App_Log("Prueba", marker);
  EXPECT_NE(ReadBytes(file).find("\tPrueba\t" + marker + "\r\n"), std::string::npos) << file;
}

TEST_F(SystemTest, LogWithoutEventsWritesTheSameLinesWhereTheFolderIsPointed) {
  int pumped = 0;
  pump::SetEventPump([&] { ++pumped; });
  AddsSystem::App_LogWithoutEvents("Cerrar", "sin bandeja", "C:\\Log\\a.log");
  EXPECT_EQ(pumped, 0);
  EXPECT_TRUE(std::regex_match(
      ReadBytes(Path("Log/a.log")),
      std::regex("\\[\\d{2}-\\d{2}-\\d{4} \\d{2}:\\d{2}:\\d{2}\\]\tCerrar\tsin bandeja\r\n")));
  // A pointed folder takes both writers' lines given no file.
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char rel[32];
  std::strftime(rel, sizeof rel, "Log/%Y-%m/%d.log", &tm);
  AddsSystem::SetLogFolder(Path("prog"));
  AddsSystem::App_Log("Inicio", "uno");
  AddsSystem::App_LogWithoutEvents("Fin", "dos");
  // The folder is static and TearDown does not reset it; without this, later tests would still log
  // below this test's folder.
  AddsSystem::SetLogFolder({});
  // Three lines were logged, but only App_Log processes events.
  EXPECT_EQ(pumped, 1);
  std::regex lines(
      "\\[[^\\]]+\\]\tInicio\tuno\r\n"
      "\\[[^\\]]+\\]\tFin\tdos\r\n");
  EXPECT_TRUE(std::regex_match(ReadBytes(Path("prog/") + rel), lines)) << ReadBytes(Path("prog/") + rel);
}

TEST_F(SystemTest, PlaysTheWaveTheAskedNumberOfTimes) {
  std::ofstream(Path("alarma.wav")) << "RIFF";
  struct Case {
    int times;
    bool async;
    bool works;
    int result;
    // Requests that must reach the player. A failing player is still asked once, while 0 or -3
    // repetitions never ask it.
    size_t plays;
  } cases[] = {
      {2, false, true, 1, 2},  {1, true, true, 1, 1},   {0, false, true, 0, 0},
      {-3, false, true, 0, 0}, {1, false, false, 0, 1},
  };
  for (const auto& c : cases) {
    player_.plays.clear();
    player_.works = c.works;
    // The name is in upper case and the file in lower case, so the path must be matched without
    // regard to case.
    EXPECT_EQ(AddsSystem::Sonido_PlayWav("C:\\ALARMA.WAV", c.times, c.async), c.result) << c.times;
    ASSERT_EQ(player_.plays.size(), c.plays);
    for (const auto& p : player_.plays) EXPECT_EQ(p, Path("alarma.wav") + (c.async ? " async" : " sync"));
  }
  // A missing file plays the default sound when there is one.
  player_.plays.clear();
  player_.works = true;
  // Front_Center.wav heads the list of default sounds, so it is the one expected where it is
  // installed.
  int r = AddsSystem::Sonido_PlayWav("C:\\no-existe.wav", 1, true);
  const std::string fallback = "/usr/share/sounds/alsa/Front_Center.wav";
  if (fs::exists(fallback)) {
    EXPECT_EQ(r, 1);
    EXPECT_EQ(player_.plays, std::vector<std::string>{fallback + " async"});
  } else {
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(player_.plays.empty());
  }
  player_.devices = 0;
  EXPECT_FALSE(AddsSystem::Sonido_HayHardware());
  player_.devices = 2;
  EXPECT_TRUE(AddsSystem::Sonido_HayHardware());
}

TEST_F(SystemTest, OutsidePlayerRunsByPathAndRestartsAsyncSounds) {
  // A stand-in player: notes its argument, then plays for a while.
  std::string log = Path("played.txt");
  // This path does not end in "/aplay", so no "-q" is passed and $1 is the wave file.
  std::string script = Path("player.sh");
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> '" << log
                        << "'\n[ \"$1\" = largo.wav ] && sleep 30\nexit 0\n";
  ::chmod(script.c_str(), 0755);
  // Two cards in three lines: the middle line has a letter after its blanks and must not count.
  std::ofstream(Path("cards")) << " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
                                  "                      HDA Intel PCH at 0xf7f10000 irq 30\n"
                                  " 1 [Device         ]: USB-Audio - USB Audio Device\n";
  ProcessWavePlayer p(script, Path("cards"));
  EXPECT_EQ(p.Devices(), 2);
  EXPECT_TRUE(p.Play("corto.wav", false));
  EXPECT_TRUE(p.Play("corto.wav", false));
  // The long sound sleeps 30 seconds, so finishing within 10 shows that it was stopped. The loop
  // below waits up to 200 times 10 ms for its note, since a script stopped sooner might leave no
  // "largo.wav" line.
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(p.Play("largo.wav", true));
  // The next request stops the long sound instead of waiting for it.
  for (int i = 0; i < 200 && ReadBytes(log).find("largo") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(p.Play("corto.wav", false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(ReadBytes(log), "corto.wav\ncorto.wav\nlargo.wav\ncorto.wav\n");
  // Without a player, nothing plays.
  ProcessWavePlayer none(Path("no-player"), Path("no-cards"));
  // The path names no executable file, so Play refuses before starting anything; the absent card
  // list reads as zero cards.
  EXPECT_FALSE(none.Play("corto.wav", false));
  EXPECT_EQ(none.Devices(), 0);
}

TEST_F(SystemTest, TheMachinesPlayerAnswersFailureWithoutASoundCard) {
  ProcessWavePlayer machine;
  if (machine.player().empty()) GTEST_SKIP() << "no outside player installed";
  if (machine.Devices() > 0) GTEST_SKIP() << "a sound card is present: no noise from the tests";
  EXPECT_FALSE(machine.Play("/usr/share/sounds/alsa/Noise.wav", false));
  // Removes the fixture's fake, so the next two calls reach the outside player.
  AddsSystem::SetWavePlayer(nullptr);
  EXPECT_FALSE(AddsSystem::Sonido_HayHardware());
  EXPECT_EQ(AddsSystem::Sonido_PlayWav("/usr/share/sounds/alsa/Noise.wav", 1, false), 0);
}

TEST_F(SystemTest, DataSourceWritesOnlyMissingKeysAndRestoresTheCurrentFile) {
  fs::create_directories(Path("App"));
  AddsCore adds;
  // Set first, so the checks below can tell whether DB_InitSource puts the current file back.
  adds.INI_SetFileName("C:\\Travesol.ini");
  std::vector<DBSource> applied;
  DBSource s = adds.DB_InitSource(
      "datos.mdb", [&](const DBSource& d) { applied.push_back(d); }, "C:\\App");
  EXPECT_EQ(s.Connect, "Access");
  EXPECT_EQ(s.DatabaseName, "C:\\App\\datos.mdb");
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].DatabaseName, "C:\\App\\datos.mdb");
  std::string ini = ReadBytes(Path("App/DB.ini"));
  EXPECT_NE(ini.find("[DBSource]\r\nConnect=Access\r\nDatabaseName=C:\\App\\datos.mdb\r\n"),
            std::string::npos)
      << ini;
  EXPECT_EQ(adds.INI_FileName, "C:\\Travesol.ini");

  // A configured database is kept, and given to the controls.
  std::ofstream(Path("App/DB.ini"), std::ios::binary)
      << "[DBSource]\r\nDatabaseName=\\\\PC1\\db\\real.mdb\r\n";
  // The trailing backslash is trimmed, so the same DB.ini is used. Only Connect is absent and gets
  // its default; "datos.mdb" must not appear anywhere in the file.
  s = adds.DB_InitSource("datos.mdb", {}, "C:\\App\\");
  EXPECT_EQ(s.Connect, "Access");
  EXPECT_EQ(s.DatabaseName, "\\\\PC1\\db\\real.mdb");
  ini = ReadBytes(Path("App/DB.ini"));
  EXPECT_NE(ini.find("DatabaseName=\\\\PC1\\db\\real.mdb\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Connect=Access\r\n"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("datos.mdb"), std::string::npos) << ini;

  // Everything configured: nothing is written.
  std::ofstream(Path("App/DB.ini"), std::ios::binary)
      << "[DBSource]\r\nConnect=ODBC\r\nDatabaseName=x.mdb\r\n";
  s = adds.DB_InitSource("datos.mdb", {}, "C:\\App");
  EXPECT_EQ(s.Connect, "ODBC");
  EXPECT_EQ(s.DatabaseName, "x.mdb");
  // Compares the whole file, so even a rewrite with the same values in another layout would fail.
  EXPECT_EQ(ReadBytes(Path("App/DB.ini")), "[DBSource]\r\nConnect=ODBC\r\nDatabaseName=x.mdb\r\n");
  EXPECT_EQ(adds.INI_FileName, "C:\\Travesol.ini");

  // A part on its own works through an INI access of its own.
  AddsSystem alone;
  // A plain AddsSystem is no AddsIni, so the cast inside yields null and a local AddsIni reads the
  // file left by the step above.
  EXPECT_EQ(alone.DB_InitSource("datos.mdb", {}, "C:\\App").Connect, "ODBC");
}
