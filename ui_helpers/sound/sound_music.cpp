// The music language: a one-pass reader into notes and rests, and the
// player that sends them to the MIDI output with the waits between them.
#include <cctype>
#include <cmath>

#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "ui_helpers/sound/adds_sound.h"

namespace {

// Numbers beyond a 16-bit setting are held at its largest value.
constexpr int kMaxNumber = 32767;

bool ReadNumber(const std::string& s, size_t& i, int& out) { return tools::DigitsAt(s, i, kMaxNumber, out); }

// Halves go up: 437.5 ms becomes 438 and 62.5 ms becomes 63.
long long Round(double ms) { return static_cast<long long>(std::floor(ms + 0.5)); }

}  // namespace

// Each entry keeps the length, volume and style in force when it was read, so later commands do
// not alter earlier notes. The tempo is not stored with the entries; it stays in the settings,
// which carry over to the caller.
std::vector<MusicEntry> AddsSound::MusicParse(const std::string& notes, MusicSettings& st) {
  static const int kOffsets[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G
  const std::string s = win1252::Upper(notes);
  std::vector<MusicEntry> list;
  auto add = [&](int note, int length) { list.push_back({note, length, st.volume, st.style}); };
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i++];
    // At the end of the text this is a zero character, which matches none of the letters or digits
    // tested below.
    const char next = i < s.size() ? s[i] : '\0';
    int n;
    switch (c) {
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G': {
        int sign = 0;
        if (next == '#' || next == '+') {
          sign = 1;
          ++i;
        } else if (next == '-') {
          sign = -1;
          ++i;
        }
        // O3C gives 3 * 12 + 0 + 24 = 60 and O3A gives 69. With the octaves that O accepts, notes
        // run from 23 (O0C-) to 108 (O6B#).
        add(st.octave * 12 + kOffsets[c - 'A'] + sign + 24, st.length);
        break;
      }
      case 'N':
        // N37 is 37 + 23 = 60, the same note as O3C, and N0 is a rest. N without a number adds
        // nothing.
        if (ReadNumber(s, i, n)) add(n == 0 ? -1 : n + 23, st.length);
        break;
      case 'P':
        add(-1, ReadNumber(s, i, n) ? n : st.length);
        break;
      case '.':
        // A length is a divisor of time, so dividing it makes the note longer: 4 becomes 3, and 8
        // becomes 5. It changes the last entry only, rests included, and leaves the current length
        // alone.
        if (!list.empty()) list.back().length = static_cast<int>(std::nearbyint(list.back().length / 1.5));
        break;
      case 'O':
        // A character that is not accepted stays unread and is taken as the next command: in "O7C"
        // the 7 is skipped and C plays in the old octave. V and M work the same way.
        if (next >= '0' && next <= '6') {
          st.octave = next - '0';
          ++i;
        }
        break;
      case 'L':
        if (ReadNumber(s, i, n)) st.length = n;
        break;
      case 'T':
        // A tempo of 0 would stop the tune for ever: it is not taken.
        if (ReadNumber(s, i, n) && n > 0) st.tempo = n;
        break;
      case 'V': {
        const int v = next == 'F' ? 127 : next == 'O' ? 96 : next == 'I' ? 65 : next == 'P' ? 34 : -1;
        if (v >= 0) {
          st.volume = v;
          ++i;
        }
        break;
      }
      case 'M': {
        // These numbers must match the values of MusicStyle, because they are cast to it.
        const int m = next == 'N' ? 0 : next == 'S' ? 1 : next == 'L' ? 2 : next == 'D' ? 3 : -1;
        if (m >= 0) {
          st.style = static_cast<MusicStyle>(m);
          ++i;
        }
        break;
      }
      default:
        break;  // anything else is skipped
    }
  }
  return list;
}

AddsSound::AddsSound() = default;
AddsSound::~AddsSound() {
  if (midiOpen_ && midi_) midi_->Close();
}

void AddsSound::Sound_SetMidiOutput(std::unique_ptr<MidiOutput> output) { midi_ = std::move(output); }

// Action 1 opens and any other value closes. midiOpen_ also guards against re-entry: opening while
// a tune is playing returns false.
bool AddsSound::Sound_MidiOpenClose(int action) {
  if (action == 1) {
    if (midiOpen_) return false;
    // The ALSA output is made only when a tune is first played without one being set.
    if (!midi_) midi_ = MakeAlsaMidiOutput();
    if (!midi_ || !midi_->Open()) return false;
    midiOpen_ = true;
    return true;
  }
  if (!midiOpen_ || !midi_->Close()) return false;
  midiOpen_ = false;
  return true;
}

void AddsSound::Sound_MidiShortMsg(int32_t status, int32_t data1, int32_t data2) {
  if (midiOpen_) midi_->ShortMsg(static_cast<uint32_t>(status + data1 * 256 + data2 * 65536));
}

void AddsSound::Sound_PlayMidi(const std::string& Notes) {
  // The open comes before the parse, so a refused tune leaves the settings untouched.
  if (!Sound_MidiOpenClose(1)) return;
  const std::vector<MusicEntry> list = MusicParse(Notes, music_);
  // Read after the whole text is parsed, so the last T command times every note, including those
  // before it.
  const int tempo = music_.tempo;
  for (size_t k = 0; k < list.size(); ++k) {
    const MusicEntry& e = list[k];
    // Note numbers beyond MIDI's 0-127 would spill into the status byte:
    // they are held as rests.
    if (e.note >= 0 && e.note <= 127) Sound_MidiShortMsg(144, e.note, e.volume);
    // The last entry has no wait of its own. A length of 0 skips the wait, so the note sounds
    // together with the next, and it never reaches the division.
    if (k + 1 < list.size() && e.length >= 1) {
      // 240000 is four crotchets of 60000 ms at one a minute: tempo 120 and length 4 give 240000 /
      // 480 = 500 ms.
      const double d = 240000.0 / (static_cast<double>(tempo) * e.length);
      switch (e.style) {
        case MusicStyle::Normal:
          pump::Sleep(Round(d * 7 / 8));
          // Reset silences the note before its time is up, which leaves a gap ahead of the next
          // one.
          midi_->Reset();
          pump::Sleep(Round(d / 8));
          break;
        case MusicStyle::Staccato:
          pump::Sleep(Round(d / 2));
          midi_->Reset();
          pump::Sleep(Round(d / 2));
          break;
        case MusicStyle::Legato:
          pump::Sleep(Round(d));
          midi_->Reset();
          pump::Sleep(1);
          break;
        case MusicStyle::Sustained:
          // Nothing is silenced here, so sustained notes ring on until a later Reset.
          pump::Sleep(Round(d));
          break;
      }
    }
    // Events served here may ask for another tune; midiOpen_ is still true, so that call returns
    // at once.
    pump::ProcessEvents();
  }
  pump::Sleep(1);
  // The last notes stop with the tune rather than ringing on the synthesiser.
  midi_->Reset();
  Sound_MidiOpenClose(0);
}

std::string AddsSound::Sound_PlayMidiHelp() {
  static const char* const lines[] = {
      " Plays a note(s) using MIDI",
      " E.g. Play \"T96O3L4cd.efgabO4cL8defgabO5c\"",
      " Note Letter - Plays Note (C is lowest in an octave, B is highest)",
      " L + NoteLength (4 = Crotchet, 2 = Minim, etc.,0 = Play Simultaneously)",
      " N + Note Number (37 = Mid C, 38 = C#, etc.)",
      " O + Octave No. (3 = Middle - i.e. O3C = Mid. C)",
      " P + Length (Pause of Length - See \"L\" - Without a Number = Current Note Length)",
      " T + Tempo (Crotchet Beats per Minute)",
      " V + VolumeConstant (F = Forte, O = Mezzo-Forte, I = MezzoPiano, P = Piano)",
      " M + Music Style Constant (S = Staccato, N = Normal, L = Legato, D = Sustained)",
      " Only the Sustained style appears to function correctly as the time taken to stop a midi note is "
      "not negligible",
      " If ommitted, uses last set option",
  };
  std::string r;
  // Every line ends with CR LF, the last one included.
  for (const char* l : lines) r += std::string(l) + "\r\n";
  return r;
}
