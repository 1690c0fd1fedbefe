#pragma once
// AddsSound: tunes in a short music language played on a MIDI output,
// the audio CD player's command strings, and dialling a number through
// the desktop's telephony service.  The MIDI output is the ALSA sequencer
// unless a test hands in its own; CD audio and telephony have no service
// on this platform and answer their failure values.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where the notes go.  The ALSA sequencer implements it; tests record.
class MidiOutput {
 public:
  virtual ~MidiOutput() = default;
  virtual bool Open() = 0;
  virtual bool Close() = 0;
  // status + data1 * 256 + data2 * 65536
  virtual void ShortMsg(uint32_t message) = 0;
  // Silences every note.
  virtual void Reset() = 0;
};

// The ALSA sequencer's output to the first synthesiser or MIDI port found
// (or the port named by OSTREVO_MIDI_PORT, "client:port").
std::unique_ptr<MidiOutput> MakeAlsaMidiOutput();

enum class MusicStyle : int { Normal = 0, Staccato = 1, Legato = 2, Sustained = 3 };

struct MusicSettings {
  int octave = 3;
  int tempo = 120;  // crotchets a minute
  int length = 4;   // 4 crotchet, 2 minim, 8 quaver; 0 sounds with the next
  int volume = 96;
  MusicStyle style = MusicStyle::Sustained;
};

struct MusicEntry {
  int note = -1;  // -1 a rest
  int length = 4;
  int volume = 96;
  MusicStyle style = MusicStyle::Sustained;
  bool operator==(const MusicEntry&) const = default;
};

class AddsSound {
 public:
  AddsSound();
  virtual ~AddsSound();
  AddsSound(const AddsSound&) = delete;
  AddsSound& operator=(const AddsSound&) = delete;

  // Plays the tune; nothing when the output cannot be opened or is in use
  // (a call from an event served between two notes).
  void Sound_PlayMidi(const std::string& Notes);
  static std::string Sound_PlayMidiHelp();

  // The command strings for the CD player, sent through the multimedia
  // command interface.  True when an operation command was sent and
  // answered 0.
  static bool CDrom_PlayTrack(long TipoOperacion, std::optional<long> Track_Number_Start = std::nullopt,
                              std::optional<long> Track_Number_Stop = std::nullopt);
  // Asks the telephony service to dial; a failure is shown in a box.
  static void TAPI_InternalDialer(const std::string& slNumeroTelefono, const std::string& slCaption,
                                  const std::string& NombreContacto);

  // The settings the next tune starts from.
  const MusicSettings& Sound_MidiSettings() const { return music_; }
  // Replaces the MIDI output (tests); nullptr brings back the ALSA one.
  void Sound_SetMidiOutput(std::unique_ptr<MidiOutput> output);

  // Parses a tune into its notes and rests, updating the settings.
  static std::vector<MusicEntry> MusicParse(const std::string& notes, MusicSettings& settings);

  // The platform's multimedia command interface and telephony request;
  // tests replace them (an empty function restores the platform's, which
  // has no device: 1 "cannot open", -2 "no telephony application").
  using MciSend = std::function<int(const std::string& command)>;
  static void SetMciSend(MciSend send);
  using TapiRequest = std::function<long(const std::string& number, const std::string& app,
                                         const std::string& called, const std::string& comment)>;
  static void SetTapiRequest(TapiRequest request);

 private:
  bool Sound_MidiOpenClose(int action);
  void Sound_MidiShortMsg(int32_t status, int32_t data1, int32_t data2);

  MusicSettings music_;
  std::unique_ptr<MidiOutput> midi_;
  bool midiOpen_ = false;
};
