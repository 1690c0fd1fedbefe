// The music language read and played on a recording MIDI output with the
// test clock; CD commands and the dial request on replaced services.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "test_support/clocks.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/sound/adds_sound.h"

namespace {

// What reached the output and the clock, in order: "on 60 96", "wait 500",
// "reset", "open", "close".
struct Log {
  std::vector<std::string> events;
  bool refuseOpen = false;
};

// The sound object owns the recorder, so the events go into a Log held by reference, which the
// test can still read after handing the recorder over.
class Recorder : public MidiOutput {
 public:
  explicit Recorder(Log& log) : log_(log) {}
  bool Open() override {
    log_.events.push_back("open");
    // The attempt is logged even when it is refused, so a test can tell a refusal from no attempt.
    return !log_.refuseOpen;
  }
  bool Close() override {
    log_.events.push_back("close");
    return true;
  }
  void ShortMsg(uint32_t m) override {
    // 144 is a note-on for channel 0, written out as note and volume. Other messages are logged as
    // their raw number.
    log_.events.push_back((m & 0xFF) == 144 ? "on " + std::to_string((m >> 8) & 0xFF) + " " +
                                                  std::to_string((m >> 16) & 0xFF)
                                            : "msg " + std::to_string(m));
  }
  void Reset() override { log_.events.push_back("reset"); }

 private:
  Log& log_;
};

// Plays tunes on one AddsSound per test and returns what reached the output and the clock. log_ is
// declared before sound_ so that it outlives it: the destructor of sound_ may still close the
// recorder, which writes to the log.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Waits are written to the same list as the notes, so their order against each other is
    // checked too.
    clock_.OnSleep([this](pump::Millis ms) { log_.events.push_back("wait " + std::to_string(ms)); });
    sound_.Sound_SetMidiOutput(std::make_unique<Recorder>(log_));
  }
  std::vector<std::string> Play(const std::string& tune) {
    // Only the events are cleared; the settings in sound_ stay, which the test of lasting settings
    // relies on.
    log_.events.clear();
    sound_.Sound_PlayMidi(tune);
    return log_.events;
  }

  FakeClock clock_;
  Log log_;
  AddsSound sound_;
};

using V = std::vector<std::string>;

// The 500 ms stand between the notes only. The last note gets the closing 1 ms, then the reset and
// the close.
TEST_F(MusicTest, TwoCrotchetsAtTheStartingSettings) {
  EXPECT_EQ(Play("T120L4CD"), (V{"open", "on 60 96", "wait 500", "on 62 96", "wait 1", "reset", "close"}));
}

// Normal sounds for 7/8 of the time, 437.5 ms, and rests for 62.5; each part is rounded up by
// itself, so the log shows 438 and 63. Staccato splits 250 and 250, and Legato holds the full 500
// with 1 ms of silence added.
TEST_F(MusicTest, StylesSplitTheNotesTime) {
  // At 120 a crotchet is 500 ms.
  EXPECT_EQ(Play("MNCD"),
            (V{"open", "on 60 96", "wait 438", "reset", "wait 63", "on 62 96", "wait 1", "reset", "close"}));
  EXPECT_EQ(Play("MSCD"),
            (V{"open", "on 60 96", "wait 250", "reset", "wait 250", "on 62 96", "wait 1", "reset", "close"}));
  EXPECT_EQ(Play("MLCD"),
            (V{"open", "on 60 96", "wait 500", "reset", "wait 1", "on 62 96", "wait 1", "reset", "close"}));
}

TEST_F(MusicTest, SettingsLastFromOneTuneToTheNext) {
  Play("T200V1");  // "1" after V is no volume letter
  EXPECT_EQ(sound_.Sound_MidiSettings().tempo, 200);
  EXPECT_EQ(sound_.Sound_MidiSettings().volume, 96);
  // 240000 / (200 * 4) = 300 ms, played at the kept tempo.
  EXPECT_EQ(Play("VFCC"), (V{"open", "on 60 127", "wait 300", "on 60 127", "wait 1", "reset", "close"}));
  // The tempo in force at the end of the string times the whole tune.
  EXPECT_EQ(Play("CT100C"), (V{"open", "on 60 127", "wait 600", "on 60 127", "wait 1", "reset", "close"}));
}

TEST_F(MusicTest, RefusedOrBusyOutputPlaysNothing) {
  log_.refuseOpen = true;
  // A refused open is not followed by a close, because the output was never marked as open.
  EXPECT_EQ(Play("CDE"), V{"open"});
  log_.refuseOpen = false;
  // A tune started from an event served between two notes does nothing.
  pump::SetEventPump([this] {
    // The flag stops the pump from starting tunes inside tunes should the inner call get as far as
    // serving events itself.
    static bool inner = false;
    if (inner) return;
    inner = true;
    sound_.Sound_PlayMidi("E");
    inner = false;
  });
  // No second "open" appears: the inner call is turned away before it reaches the recorder.
  EXPECT_EQ(Play("CD"), (V{"open", "on 60 96", "wait 500", "on 62 96", "wait 1", "reset", "close"}));
  Adds::InstallShared();  // back to the windows' own pump
}

// Each row gives a tune with the notes and lengths expected from it; -1 stands for a rest. The
// rows cover accidentals, numbered notes, dots, missing numbers, refused octaves, skipped
// characters and the upper limit for numbers.
TEST(MusicParse, NotesRestsAndSettings) {
  using S = MusicStyle;
  struct Case {
    std::string tune;
    std::vector<int> notes;
    std::vector<int> lengths;
  } cases[] = {
      {"O3A", {69}, {4}},
      {"O3C#", {61}, {4}},
      {"O3C+", {61}, {4}},
      {"O3C-", {59}, {4}},
      {"N37", {60}, {4}},
      {"N0", {-1}, {4}},
      {"N", {}, {}},
      {"L4C.", {60}, {3}},
      {"L8C.", {60}, {5}},
      {"L2C.", {60}, {1}},
      {".C", {60}, {4}},
      {"L8P", {-1}, {8}},
      {"P16", {-1}, {16}},
      {"L0CE", {60, 64}, {0, 0}},
      {"OC", {60}, {4}},
      {"O7C", {60}, {4}},
      {"O5c o1c", {84, 36}, {4, 4}},
      {"xyz 12 C", {60}, {4}},
      {"L99999C", {60}, {32767}},
  };
  for (const auto& c : cases) {
    // Fresh settings for each row, so an octave or length set by one tune does not reach the next.
    MusicSettings st;
    auto list = AddsSound::MusicParse(c.tune, st);
    std::vector<int> notes, lengths;
    for (const auto& e : list) {
      notes.push_back(e.note);
      lengths.push_back(e.length);
      EXPECT_EQ(e.style, S::Sustained);
    }
    EXPECT_EQ(notes, c.notes) << c.tune;
    EXPECT_EQ(lengths, c.lengths) << c.tune;
  }
  MusicSettings st;
  // VP sets volume 34 and MS staccato before C is read. The V before X changes nothing, so D keeps
  // volume 34.
  auto list = AddsSound::MusicParse("VPMSCVXD T0", st);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (MusicEntry{60, 4, 34, S::Staccato}));
  EXPECT_EQ(list[1], (MusicEntry{62, 4, 34, S::Staccato}));  // X is read as a command and skipped
  EXPECT_EQ(st.tempo, 120);                                  // T0 is not taken
}

TEST_F(MusicTest, NotesBeyondMidiAreRests) {
  // N105 is 105 + 23 = 128, one above the highest MIDI note. No note is sent, yet its 500 ms are
  // still waited.
  EXPECT_EQ(Play("N105C"), (V{"open", "wait 500", "on 60 96", "wait 1", "reset", "close"}));
}

TEST(MusicHelp, TwelveLinesEachEndedByCrLf) {
  const std::string h = AddsSound::Sound_PlayMidiHelp();
  size_t lines = 0;
  // The search goes on two characters further, past the pair just found, so each line end is
  // counted once.
  for (size_t p = h.find("\r\n"); p != std::string::npos; p = h.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 12u);
  // 29 is the first line's 27 characters and its CR LF; the 36 below is the last line's 34 and its
  // own.
  EXPECT_EQ(h.substr(0, 29), " Plays a note(s) using MIDI\r\n");
  EXPECT_NE(h.find(" E.g. Play \"T96O3L4cd.efgabO4cL8defgabO5c\"\r\n"), std::string::npos);
  EXPECT_EQ(h.substr(h.size() - 36), " If ommitted, uses last set option\r\n");
}

TEST(MidiOutputAlsa, OpensOnlyWhereASequencerAndAPortExist) {
  // On a machine without a sequencer device, or without a port to play
  // on, the output cannot be opened and a tune plays nothing.
  auto out = MakeAlsaMidiOutput();
  // Passes with or without a sequencer: the checks inside apply only when the open succeeds, and a
  // second open must then be refused.
  if (out->Open()) {
    EXPECT_FALSE(out->Open());
    out->Reset();
    EXPECT_TRUE(out->Close());
  }
  // Closed by now in either case, so closing again must answer false.
  EXPECT_FALSE(out->Close());
  AddsSound sound;
  sound.Sound_PlayMidi("C");  // nothing to wait for when nothing opens
}

TEST(CdAudio, CommandStringsAndResult) {
  std::vector<std::string> sent;
  // The replacement records each command and answers 0, so a false result in the table can only
  // come from an operation that built no command.
  AddsSound::SetMciSend([&](const std::string& c) {
    sent.push_back(c);
    return 0;
  });
  // These two commands go out first for every operation, even one that is not known.
  const std::vector<std::string> head{"open cdaudio alias cd wait", "set cd time format tmsf wait"};
  auto with = [&](std::vector<std::string> tail) {
    auto v = head;
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
  };
  struct Case {
    long op;
    std::optional<long> start, stop;
    bool result;
    std::vector<std::string> commands;
  } cases[] = {
      {1, 3, 4, true, with({"play cd from 3 to 4"})},
      {1, std::nullopt, std::nullopt, true, with({"play cd"})},
      {1, std::nullopt, 5, true, with({"play cd to 5"})},
      {0, std::nullopt, std::nullopt, true, with({"stop cd wait", "close cd"})},
      {2, std::nullopt, std::nullopt, true, with({"pause cd"})},
      {3, 7, std::nullopt, true, with({"seek cd to 7"})},
      {3, std::nullopt, std::nullopt, false, head},
      {4, 1, 2, false, head},
  };
  for (const auto& c : cases) {
    sent.clear();
    EXPECT_EQ(AddsSound::CDrom_PlayTrack(c.op, c.start, c.stop), c.result) << c.op;
    EXPECT_EQ(sent, c.commands) << c.op;
  }
  // The replacement is held in a static and refers to the local list, so it must be removed before
  // the test ends.
  AddsSound::SetMciSend({});
  // This platform has no CD audio service.
  EXPECT_FALSE(Adds::CDrom_PlayTrack(1, 3, 4));
}

// One replaced service gives each answer in turn, and the table holds the text expected in the
// box, empty where none may appear.
TEST(Dialer, FailuresAreShownInOneBox) {
  std::string number;
  long answer = 0;
  AddsSound::SetTapiRequest([&](const std::string& n, const std::string& app, const std::string& called,
                                const std::string& comment) {
    number = n;
    EXPECT_EQ(app, "Quorvin");
    EXPECT_EQ(called, "Grua 3");
    EXPECT_EQ(comment, "");
    return answer;
  });
  const std::string prefix = W("Error discando número : ");
  struct Case {
    long answer;
    // Texts with accents go through W to match the converted box text; pure ASCII is the same in
    // both encodings.
    std::string text;
  } cases[] = {
      {0, ""},
      {-2, prefix + W("No hay una aplicación de Telefonia de Windows ejecutandose ni que pueda ejecutarse.")},
      {-3, prefix + "La cola de pendientes de requerimientos de Telefonia de Windows esta llena."},
      {-4, prefix + W("El número telefónico es inválido.")},
      {-9, prefix + "Error desconocido."},
  };
  for (const auto& c : cases) {
    answer = c.answer;
    ui::MessageScript script;
    AddsSound::TAPI_InternalDialer("  600 123 456 ", "Quorvin", "Grua 3");
    // The outer blanks are trimmed before dialling, and those between the digits stay.
    EXPECT_EQ(number, "600 123 456");
    if (c.text.empty()) {
      EXPECT_TRUE(script.shown().empty());
    } else {
      ASSERT_EQ(script.shown().size(), 1u);
      EXPECT_EQ(script.shown()[0].text, c.text);
      EXPECT_EQ(script.shown()[0].buttons, ui::MsgButtons::Ok);
    }
  }
  // From here the default request answers -2, and the replacement no longer refers to locals of
  // this test.
  AddsSound::SetTapiRequest({});
  ui::MessageScript script;
  Adds::TAPI_InternalDialer("600", "Quorvin", "");
  ASSERT_EQ(script.shown().size(), 1u);
  // The piece searched for stops just before the accented letter, so it does not depend on the
  // encoding.
  EXPECT_NE(script.shown()[0].text.find("No hay una aplic"), std::string::npos);
}

}  // namespace
