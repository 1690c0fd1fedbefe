// The company-server entries of section "DynIP" and the lines of
// sources.cfg that fill it.
#include "apps/network_agent/agent/dyn_ip_server.h"

#include <cmath>
#include <limits>

#include "core/base/text_tools.h"
#include "core/text/adds_var.h"
#include "ui_helpers/process/process.h"

namespace {

// The interval text's leading number, rounded as the platform rounds
// (halves to even); 0 without a number or beyond the range.
int IntervalFrom(const std::string& text) {
  const double v = std::nearbyint(tools::LeadingNumber(text, {.exponent = tools::Exponent::EorD}));
  // Written as a negated test so that NaN is refused too; casting a value outside the range of int
  // would be undefined.
  if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())) return 0;
  return static_cast<int>(v);
}

}  // namespace

std::string DynIPServerKey(int n) { return "DynIP Server " + std::to_string(n); }

std::optional<DynIPServer> ParseDynIPServer(std::string value) {
  if (value.find('/') == std::string::npos) return std::nullopt;
  DynIPServer s;
  s.Name = AddsVar::Var_GetPart(value, "/", true);
  s.Domain = AddsVar::Var_GetPart(value, "/", true);
  std::string hostPort = AddsVar::Var_GetPart(value, "/", true);
  std::string port;
  if (const size_t colon = hostPort.find(':'); colon != std::string::npos) {
    s.Host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
  } else {
    s.Host = hostPort;
  }
  std::string version = AddsVar::Var_GetPart(value, "/", true);
  std::string interval;
  // Var_GetPart returns nothing when no "/" is left and keeps the rest in value. For
  // "Norte/n1/host/V2" the rest is "V2", which becomes the version with interval 120; for
  // "Norte/n1/host/V2/60" the version is "V2" and the rest, "60", is the interval.
  if (version.empty() && !value.empty()) {
    version = value;
    interval = "120";
  } else {
    interval = value;
  }
  // An empty name is accepted; only the domain and the host are required.
  if (s.Domain.empty() || s.Host.empty()) return std::nullopt;
  s.Port = !port.empty() ? port : (version == "V2" ? "9751" : "9745");
  s.Version = version;
  s.IntervalSeconds = IntervalFrom(interval);
  return s;
}

std::vector<std::pair<std::string, std::string>> ParseSourcesCfg(std::string text) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (;;) {
    const std::string line = AddsVar::Var_GetPart(text, "\r\n", true);
    if (line.empty()) break;
    const size_t eq = line.find('=');
    // A line without "=" is skipped, whereas an empty one ends the reading.
    if (eq == std::string::npos) continue;
    // The first "=" divides the line, so "a = b=c" gives the key "a" and the value "b=c".
    std::string key = tools::TrimBlanks(line.substr(0, eq));
    if (key.empty()) continue;
    lines.emplace_back(std::move(key), tools::TrimBlanks(line.substr(eq + 1)));
  }
  return lines;
}

// Looking at the first character is enough for keys from ParseSourcesCfg, which has already
// trimmed their leading spaces.
bool IsStorableSourcesKey(const std::string& key) { return !key.empty() && key[0] != '[' && key[0] != ';'; }
