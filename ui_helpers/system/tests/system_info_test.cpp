/*
 * Tests the system helpers of Adds: platform answers, memory, battery prediction, console, cursor
 * counter, font sizes and screen capture to a file. Battery readings reach Adds through an
 * installed reader function that walks a list of percentages, while a fake clock supplies the time
 * between them. The console test swaps descriptors 0 and 1 for pipes and puts the real ones back
 * before it checks the output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>
#include <fstream>

#include "core/base/event_pump.h"
#include "core/files/os_file.h"
#include "test_support/clocks.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"

namespace {

std::vector<int> g_percents;
size_t g_next = 0;
// Each call hands out the next entry of g_percents, and the last one repeats once the list is used
// up. The list must not be empty, since size() - 1 would wrap.
AddsUi::PowerStatus FakePower() {
  AddsUi::PowerStatus s;
  s.lineStatus = 0;
  s.percent = g_percents[std::min(g_next++, g_percents.size() - 1)];
  return s;
}
AddsUi::PowerStatus UnknownPower() { return {}; }

}  // namespace

TEST(SystemInfo, NeutralAnswersOfThisPlatform) {
  EXPECT_EQ(Adds::Win_Version(), 2);
  EXPECT_EQ(Adds::Win_CPUUsage(), -1);
  EXPECT_FALSE(Adds::Win_MinimizeAllWindows(true));
  EXPECT_FALSE(Adds::Win_MinimizeAllWindows(false));
  Adds adds;
  EXPECT_EQ(adds.Win_GetIconFromExe("/bin/true"), 0);
  ui::MessageScript script;
  Adds::TestTest();
  ASSERT_EQ(script.shown().size(), 1u);
  EXPECT_EQ(script.shown()[0].text, "A");
  EXPECT_EQ(script.shown()[0].buttons, ui::MsgButtons::Ok);
}

TEST(SystemInfo, MemoryInWholeKilobytes) {
  const long long total = Adds::Win_Memoria(0);
  const long long avail = Adds::Win_Memoria(1);
  EXPECT_GT(total, 1024);
  EXPECT_GT(avail, 0);
  EXPECT_LE(avail, total);
  EXPECT_GT(Adds::Win_Memoria(2), Adds::Win_Memoria(3));
  EXPECT_EQ(Adds::Win_Memoria(4), 0);
  EXPECT_EQ(Adds::Win_Memoria(-1), 0);
}

// The prediction is a fraction of a day, so the expected 2400 s is about 0.0278. The reading 80
// counts once; 70, 60 and 50 bring the history to four entries, and 40 is the fifth that makes a
// result possible.
TEST(SystemInfo, PowerPredictionFromFiveFallingReadings) {
  FakeClock clock{1000000};
  Adds::SetPowerReader(&FakePower);
  // Readings 80, 70, 60, 50, 40 ten minutes apart: newest first 40..80.
  g_percents = {80, 80, 70, 60, 50, 40};
  g_next = 0;
  Adds adds;
  adds.POWER_Update();
  adds.POWER_Update();  // unchanged: no new history entry
  for (int i = 0; i < 3; ++i) {
    clock.Advance(600000);
    adds.POWER_Update();
    EXPECT_EQ(adds.POWER_DurationPredicted(), 0) << "fewer than five entries";
  }
  clock.Advance(600000);
  adds.POWER_Update();
  EXPECT_EQ(adds.POWER_Percent(), 40);
  EXPECT_EQ(adds.POWER_Source(), 0);
  // 600 s × 40 % / 10 % a step = 2400 s.
  EXPECT_DOUBLE_EQ(adds.POWER_DurationPredicted() * 86400, 2400);

  // Charging: no prediction.
  g_percents = {40, 50, 60, 70, 80};
  g_next = 0;
  Adds charging;
  // Five different readings, as many as in the falling case, so the 0 comes from the rise and not
  // from a short history.
  for (int i = 0; i < 5; ++i) {
    clock.Advance(600000);
    charging.POWER_Update();
  }
  EXPECT_EQ(charging.POWER_DurationPredicted(), 0);

  Adds::SetPowerReader(&UnknownPower);
  Adds unknown;
  unknown.POWER_Update();
  EXPECT_EQ(unknown.POWER_Source(), 2);
  EXPECT_EQ(unknown.POWER_Percent(), 255);
  // The reader is static and would outlast this test, so the fake is taken out again.
  Adds::SetPowerReader(nullptr);
}

TEST(SystemInfo, ConsoleReadsALineWithoutItsEnd) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const int savedIn = dup(0), savedOut = dup(1);
  dup2(in[0], 0);
  dup2(out[1], 1);
  // Both lines are in the pipe before the first read, so Console_Read() has no reason to block.
  // One ends in CR LF and the other in LF alone.
  ASSERT_EQ(write(in[1], "abc\r\nsiguiente\n", 15), 15);
  Adds adds;
  adds.Console_Print("antes de init");  // no console: nothing
  adds.Console_Init();
  EXPECT_EQ(adds.Console_Read(), "abc");
  EXPECT_EQ(adds.Console_Read(), "siguiente");
  adds.Console_Print("hola");
  adds.Console_Destroy();
  EXPECT_EQ(adds.Console_Read(), "");
  dup2(savedIn, 0);
  dup2(savedOut, 1);
  close(savedIn);
  close(savedOut);
  // Descriptor 1 is already restored, so this closes the test's last write end; the read below
  // then meets end of file instead of waiting if nothing was printed.
  close(out[1]);
  char buf[32] = {0};
  EXPECT_EQ(read(out[0], buf, sizeof buf - 1), 4);
  EXPECT_STREQ(buf, "hola");
  close(in[0]);
  close(in[1]);
  close(out[0]);
}

TEST(SystemInfo, CursorCounterAndFontSizes) {
  // The counter is static and goes down on a hide and up on a show; the two pairs bring it back to
  // 0.
  EXPECT_EQ(Adds::WIN_ShowMousePointer(false), -1);
  EXPECT_EQ(Adds::WIN_ShowMousePointer(false), -2);
  EXPECT_EQ(Adds::WIN_ShowMousePointer(true), -1);
  EXPECT_EQ(Adds::WIN_ShowMousePointer(true), 0);

  QWidget form;
  QFont f("Sans");
  f.setPointSize(8);
  form.setFont(f);
  EXPECT_TRUE(Adds::Font_IsValidSize(&form, "Sans", 10));
  EXPECT_FALSE(Adds::Font_IsValidSize(&form, "Sans", 10.5));
  EXPECT_EQ(form.font().pointSize(), 8);  // restored
}

class Capture : public TempDirTest {};

TEST_F(Capture, AnExistingFileIsLeftAsItWas) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // capture is tried.
  std::ofstream(Path("pantalla.bmp")) << "previo";
  EXPECT_FALSE(Adds::Win_GrabarEscritorioToArchivo(0, Path("pantalla.bmp")));
  std::string content;
  osfile::ReadAll(Path("pantalla.bmp"), content);
  EXPECT_EQ(content, "previo");
  EXPECT_FALSE(Adds::Win_GrabarEscritorioToArchivo(256, Path("otra.bmp")));
  EXPECT_FALSE(osfile::Exists(Path("otra.bmp")));
}
