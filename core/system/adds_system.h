#pragma once
// AddsSystem: the members of the utility class for the application log,
// wave sounds and data-source settings.
#include <functional>
#include <string>
#include <string_view>

// Plays wave files and counts the machine's sound devices.  The default
// plays through an outside player; tests put their own in its place.
class WavePlayer {
 public:
  virtual ~WavePlayer() = default;
  // Plays a wave file (native path).  Synchronous: true when it played to
  // its end.  Asynchronous: stops what this player still plays, starts the
  // file and answers true when it started.
  virtual bool Play(const std::string& nativeFile, bool async) = 0;
  // Sound cards of the machine.
  virtual int Devices() = 0;
};

// The outside player: a program given by its absolute path, or the first
// of the machine's usual players that is installed.
class ProcessWavePlayer : public WavePlayer {
 public:
  explicit ProcessWavePlayer(std::string playerPath = {}, std::string cardsFile = "/proc/asound/cards");
  ~ProcessWavePlayer() override;
  bool Play(const std::string& nativeFile, bool async) override;
  int Devices() override;
  const std::string& player() const { return player_; }

 private:
  void StopAsync();
  std::string player_;
  std::string cards_;
  int asyncPid_ = -1;
};

// What the data controls of a window are pointed at.
struct DBSource {
  std::string Connect;
  std::string DatabaseName;
};

class AddsSystem {
 public:
  AddsSystem() = default;
  virtual ~AddsSystem() = default;

  // Appends "[dd-mm-yyyy hh:mm:ss]", TAB, the operation, TAB, the
  // description and CR LF to the log file (default: the program's folder,
  // "Log\yyyy-mm\dd.log").  Always false.
  static bool App_Log(std::string_view pOperacion, std::string_view pDescripcion,
                      std::string_view LogFileName = {});
  // The same line without letting the windows process their events: for
  // destructors and close handlers, which a re-entered event must not find
  // half done.
  static void App_LogWithoutEvents(std::string_view pOperacion, std::string_view pDescripcion,
                                   std::string_view LogFileName = {});
  // The folder (native path) whose "Log" folder takes the lines given no
  // file of their own; empty restores the program's folder.  Tests point it
  // at their scratch folder.
  static void SetLogFolder(std::string nativeFolder);

  // Plays the wave file Repeticiones times; asynchronous plays restart the
  // sound.  A missing file plays the default sound.  1 when the last play
  // succeeded, 0 when it failed or nothing was played.
  static int Sonido_PlayWav(std::string_view SoundName, int Repeticiones, bool Asincronico);
  // True when the machine has a sound card.
  static bool Sonido_HayHardware();
  // Replaces the player (nullptr restores the outside player).
  static void SetWavePlayer(WavePlayer* player);

  // Reads "Connect" and "DatabaseName" of section "DBSource" in DB.ini in
  // the program's folder (`programFolder` when given), writes the defaults
  // ("Access", the folder, "\" and DatabaseName) of the keys that are
  // absent or empty, and hands the values to `dataControls`, which points
  // the window's data controls at them.  The instance's current INI file
  // is the same afterwards.
  DBSource DB_InitSource(std::string_view DatabaseName,
                         const std::function<void(const DBSource&)>& dataControls = {},
                         std::string_view programFolder = {});
};
