#pragma once
// The company servers that a server PC watches: one DynIPServer a server,
// read from the "DynIP Server n" keys of section "DynIP" of Quorvin.ini, and
// the key=value lines of sources.cfg that fill that section.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/datetime/adds_datetime.h"

struct DynIPServer {
  std::string Host;
  std::string Port;
  std::string Version;
  std::string Name;
  std::string Domain;
  int32_t PreviousStatus = 0;
  // 0 not yet checked, 3 answered, 2 silent but the host answers a ping,
  // 1 neither.
  int32_t Status = 0;
  // Seconds between two checks.  Wide, so a long interval is not lost.
  int IntervalSeconds = 0;
  // When the server is next due; the zero date means now.
  DateTime NextCheck;
  // The delays text this server last took (version "V2"); a server that
  // did not take the current text gets it again at each of its checks.
  std::string DelaysDelivered;
};

// Server states.
constexpr int32_t kStatusNotChecked = 0;
constexpr int32_t kStatusNoConnection = 1;
constexpr int32_t kStatusLimited = 2;
constexpr int32_t kStatusOnLine = 3;

// The keys of section "DynIP" that name a monitored server, 1 to 10.
constexpr int kMaxDynIPServers = 10;
std::string DynIPServerKey(int n);

// Reads one "name/domain/host[:port]/version[/interval]" value; no value
// for an entry without a domain or host.  A missing port is "9751" for
// version "V2" and "9745" for any other; a value that ends after the
// version gets the interval 120.
std::optional<DynIPServer> ParseDynIPServer(std::string value);

// The key=value lines of sources.cfg, in order, up to the first empty line
// or the first line without its CR LF.  Keys and values are trimmed of
// spaces; lines without a key are left out.
std::vector<std::pair<std::string, std::string>> ParseSourcesCfg(std::string text);

// Whether a key from sources.cfg may be written into Quorvin.ini: a key
// the INI file would read as a section or comment line is not.
bool IsStorableSourcesKey(const std::string& key);
