/*
 * Plays wave files by running an outside program and counts sound cards from a text list. The
 * static calls go through one current player: the one given to SetWavePlayer, else a process-wide
 * ProcessWavePlayer built on first use. That class remembers at most one background process and
 * ends it before the next play and on destruction.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "core/base/spawn.h"
#include "core/files/os_path.h"
#include "core/system/adds_system.h"

namespace {

// Not owned: whoever sets a player must keep it alive until it is replaced.
WavePlayer* g_player = nullptr;

WavePlayer& Player() {
  static ProcessWavePlayer outside;
  return g_player ? *g_player : outside;
}

// Played in place of a wave file that cannot be found.
const char* const kDefaultSounds[] = {"/usr/share/sounds/alsa/Front_Center.wav",
                                      "/usr/share/sounds/alsa/Noise.wav"};

}  // namespace

ProcessWavePlayer::ProcessWavePlayer(std::string playerPath, std::string cardsFile)
    : player_(std::move(playerPath)), cards_(std::move(cardsFile)) {
  if (player_.empty()) {
    for (const char* p : {"/usr/bin/aplay", "/usr/bin/pw-play", "/usr/bin/paplay"}) {
      if (::access(p, X_OK) == 0) {
        player_ = p;
        break;
      }
    }
  }
}

ProcessWavePlayer::~ProcessWavePlayer() { StopAsync(); }

void ProcessWavePlayer::StopAsync() {
  // kill with -1 would signal every process it may reach, so an unset id must stop here.
  if (asyncPid_ <= 0) return;
  // Only the player this object started, by its own id.
  if (::waitpid(asyncPid_, nullptr, WNOHANG) == 0) {
    ::kill(asyncPid_, SIGTERM);
    // Reaps the stopped child, which would otherwise stay a zombie; a signal that interrupts the
    // wait only repeats it.
    while (::waitpid(asyncPid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  asyncPid_ = -1;
}

bool ProcessWavePlayer::Play(const std::string& nativeFile, bool async) {
  if (player_.empty() || ::access(player_.c_str(), X_OK) != 0) return false;
  StopAsync();
  std::vector<std::string> argv{player_};
  // The slash matters: "/usr/bin/paplay" also ends in "aplay" but gets no "-q".
  if (player_.size() >= 6 && player_.compare(player_.size() - 6, 6, "/aplay") == 0) argv.push_back("-q");
  argv.push_back(nativeFile);
  // The player gets no terminal input and keeps quiet.
  const spawner::Options quiet = spawner::Quiet();
  if (!async) return spawner::Run(player_, argv, quiet);
  const pid_t pid = spawner::Start(player_, argv, quiet);
  if (pid < 0) return false;
  asyncPid_ = pid;
  return true;
}

int ProcessWavePlayer::Devices() {
  // One line per card begins with its number.
  std::ifstream in(cards_);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(' ');
    if (i != std::string::npos && line[i] >= '0' && line[i] <= '9') ++n;
  }
  return n;
}

void AddsSystem::SetWavePlayer(WavePlayer* player) { g_player = player; }

int AddsSystem::Sonido_PlayWav(std::string_view SoundName, int Repeticiones, bool Asincronico) {
  if (Repeticiones <= 0) return 0;
  std::string native = ospath::Native(SoundName);
  if (native.empty() || ::access(native.c_str(), R_OK) != 0) {
    native.clear();
    for (const char* d : kDefaultSounds) {
      if (::access(d, R_OK) == 0) {
        native = d;
        break;
      }
    }
    if (native.empty()) return 0;
  }
  int answer = 0;
  // Each play overwrites the answer, so only the last one counts. With the outside player, each
  // asynchronous start first ends the sound before it.
  for (int i = 0; i < Repeticiones; ++i) answer = Player().Play(native, Asincronico) ? 1 : 0;
  return answer;
}

bool AddsSystem::Sonido_HayHardware() { return Player().Devices() > 0; }
