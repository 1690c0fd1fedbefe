/*
 * Builds the request addresses of the update server, takes its answers apart, and checks server
 * addresses and file names. ReadAnswer splits a raw answer into headers and body; ServerAnswer
 * then looks up single headers, and ReadFileList turns a list body into names. The functions keep
 * no state between calls and work on Windows-1252 text. The address builders encode the values but
 * put the server in as given, so its form has to be checked beforehand with IsServerAddress.
 */
#include "apps/network_agent/updates/logic/update_protocol.h"

#include <algorithm>

#include "comms/network/adds_net.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/convert/adds_convert.h"
#include "core/text/adds_var.h"

namespace updates {

// The header block is parsed anew at each call, and a missing name gives an empty text.
std::string ServerAnswer::Header(const std::string& name) const {
  // The key-value table of the utility class reads "Name: value" lines.
  AddsConvert table;
  std::string separator = ": ";
  table.Script_SecuenciaProcesa(headers, "\r\n", separator);
  return table.Script_RetornaContenidoVariable(name).value_or("");
}

long long ServerAnswer::HeaderNumber(const std::string& name) const {
  return tools::LeadingWhole(Header(name), {.stopAbove = (1LL << 50) - 1});
}

ServerAnswer ReadAnswer(const std::string& raw) {
  ServerAnswer a;
  std::string rest = raw;
  const std::string head = AddsVar::Var_GetPart(rest, "\r\n\r\n", true);
  // An unchanged length tells that no blank line was found. An empty head would not tell it: an
  // answer that begins with the blank line has one too, but its rest is four bytes shorter.
  if (rest.size() == raw.size()) {
    a.body = raw;  // no blank line: no headers
  } else {
    a.headers = head;
    a.body = rest;
  }
  return a;
}

std::string NoAnswerText() {
  return win1252::FromUtf8("sin respuesta (no se pudo llegar al servidor o no está en marcha)");
}

std::vector<std::string> ReadFileList(const std::string& body) {
  // With each "\r" gone, a blank line is simply a "\n" at the place where a name should start.
  const std::string text = AddsVar::Var_Translate(body, "\r", "");
  std::vector<std::string> names;
  // One pass: each name is taken at its place, never cut off the front of
  // the rest, so a long list costs its length.
  for (size_t pos = 0;;) {
    const size_t lf = text.find('\n', pos);
    // For "a\nb", a is taken and pos becomes 2; no line end follows, so b is dropped as possibly
    // incomplete.
    if (lf == std::string::npos || lf == pos) break;
    names.push_back(text.substr(pos, lf - pos));
    pos = lf + 1;
  }
  return names;
}

std::string FileListUrl(const std::string& server, const std::string& empresa, const std::string& pcname,
                        const std::string& group) {
  return "http://" + server + "/ostrevo/updatelistfiles.cgi?empresa=" + AddsNet::URL_Encode(empresa) +
         "&pcname=" + AddsNet::URL_Encode(pcname) + "&group=" + AddsNet::URL_Encode(group);
}

std::string GetFileUrl(const std::string& server, const std::string& empresa, const std::string& group,
                       const std::string& pcname, const std::string& filename, const std::string& version) {
  return "http://" + server + "/ostrevo/updategetfile.cgi?empresa=" + AddsNet::URL_Encode(empresa) +
         "&group=" + AddsNet::URL_Encode(group) + "&pcname=" + AddsNet::URL_Encode(pcname) +
         "&filename=" + AddsNet::URL_Encode(filename) + "&version=" + AddsNet::URL_Encode(version);
}

// The whole archive travels in the address, where an escaped byte takes three characters, so the
// address can grow to about three times the archive's size.
std::string UploadConfigurationUrl(const std::string& server, const std::string& empresa,
                                   const std::string& pcname, const std::string& archive) {
  return "http://" + server + "/ostrevo/uploadconfiguration.cgi?empresa=" + AddsNet::URL_Encode(empresa) +
         "&pcname=" + AddsNet::URL_Encode(pcname) +
         "&filename=Configuracion.zip&content=" + AddsNet::URL_Encode(archive);
}

// Holds neither host nor folder; the caller supplies these, as Restore does with "/ostrevo/".
std::string DownloadConfigurationQuery(const std::string& empresa, const std::string& pcname) {
  return "downloadconfiguration.cgi?empresa=" + AddsNet::URL_Encode(empresa) +
         "&pcname=" + AddsNet::URL_Encode(pcname);
}

std::string ServerPath(const std::string& pathInServer) {
  std::string p = pathInServer;
  // After this line p is never empty, which back() below needs.
  if (p.empty() || p[0] != '/') p = "/" + p;
  if (p.back() != '/') p += "/";
  // Encoding also escapes the slashes and turns blanks into "+", so both are put right afterwards:
  // "/a b/c/" becomes "%2Fa+b%2Fc%2F", then "/a+b/c/", then "/a%20b/c/".
  p = AddsNet::URL_Encode(p);
  p = AddsVar::Var_Translate(p, "%2F", "/");
  return AddsVar::Var_Translate(p, "+", "%20");
}

std::string ProgramToEnd(const std::string& fileName) {
  if (win1252::Lower(fileName).find(".exe") == std::string::npos) return "";
  std::string name = fileName;
  // Cuts one leading folder per turn, two at most: a\b\c\prog.exe becomes b\c\prog.exe, then
  // c\prog.exe.
  for (int i = 0; i < 2; ++i) {
    const size_t cut = name.find('\\');
    if (cut == std::string::npos) break;
    name = name.substr(cut + 1);
  }
  return name;
}

namespace {

// The ranges are written out so that the locale has no say in what a letter is.
bool IsHostLabel(const std::string& label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  return std::all_of(label.begin(), label.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

}  // namespace

bool IsServerAddress(const std::string& hostPort) {
  // Divides at the first colon; in "h:1:2" the port is then "1:2", which fails the digit test.
  const size_t colon = hostPort.find(':');
  const std::string host = hostPort.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string port = hostPort.substr(colon + 1);
    // Five digits at most, checked before the conversion, so stol cannot overflow.
    if (!tools::AllDigits(port, false) || port.size() > 5) return false;
    const long n = std::stol(port);
    if (n < 1 || n > 65535) return false;
  }
  if (host.empty() || host.size() > 253) return false;
  // Starts with one empty label, so back() is valid from the first character. Two dots in a row
  // leave an empty label, which is refused below.
  std::vector<std::string> labels(1);
  for (const char c : host) {
    if (c == '.')
      labels.emplace_back();
    else
      labels.back() += c;
  }
  // Only digits and dots: an IPv4 address, four numbers up to 255.
  if (std::all_of(labels.begin(), labels.end(),
                  [](const std::string& l) { return l.empty() || tools::AllDigits(l, false); }))
    return labels.size() == 4 && std::all_of(labels.begin(), labels.end(), [](const std::string& l) {
             // The order matters: stoi sees only one to three digits, so it cannot throw.
             return tools::AllDigits(l, false) && l.size() <= 3 && std::stoi(l) <= 255;
           });
  return std::all_of(labels.begin(), labels.end(), IsHostLabel);
}

bool IsSafeRelativeName(const std::string& name) {
  // A leading slash is refused here because the loop would let the empty part before it pass.
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    // One step past the end a separator is made up, so the last part is judged like the others.
    const char c = i < name.size() ? name[i] : '\\';
    // Without the cast, accented letters would be negative where char is signed and count as
    // control characters.
    if (static_cast<unsigned char>(c) < 32 || c == ':') return false;
    if (c == '\\' || c == '/') {
      // Windows drops trailing dots and blanks: "..." and ". ." are ".." there.
      const bool onlyDots = part.find_first_not_of(". ") == std::string::npos;
      // An empty part or a single dot passes, since neither leads upwards.
      if (onlyDots && std::count(part.begin(), part.end(), '.') >= 2) return false;
      part.clear();
    } else {
      part += c;
    }
  }
  return true;
}

}  // namespace updates
