// The recently used documents' list, read with expat: the byte offsets it
// gives of each tag let the document's own bookmark be cut out exactly.
#include "core/shell/recent_list.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/win1252.h"

namespace recentlist {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path a "file:" address names, its escapes undone and its dot
// segments resolved; none for another scheme or host, a query or fragment,
// or an escape that names no file.
std::optional<std::string> FilePath(std::string_view uri) {
  const size_t colon = uri.find(':');
  if (colon == std::string_view::npos || !win1252::EqualsNoCase(uri.substr(0, colon), "file"))
    return std::nullopt;
  std::string_view rest = uri.substr(colon + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !win1252::EqualsNoCase(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest[0] != '/' || rest.find_first_of("?#") != std::string_view::npos)
    return std::nullopt;
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    const int hi = i + 2 < rest.size() ? Hex(rest[i + 1]) : -1, lo = hi >= 0 ? Hex(rest[i + 2]) : -1;
    if (lo < 0) return std::nullopt;
    const char c = static_cast<char>(hi * 16 + lo);
    if (c == '/' || c == '\0') return std::nullopt;
    path += c;
    i += 2;
  }
  // "." and ".." segments name the folders they stand for.
  std::vector<std::string> segments;
  size_t from = 1;
  for (size_t to; from <= path.size(); from = to + 1) {
    to = path.find('/', from);
    if (to == std::string::npos) to = path.size();
    const std::string segment = path.substr(from, to - from);
    const bool last = to == path.size();
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (segment == ".") {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
  }
  std::string normal;
  for (const auto& segment : segments) normal += "/" + segment;
  return normal.empty() ? "/" : normal;
}

struct Span {
  XML_Index begin, end;
};

// What one reading of the list found.
struct Scan {
  XML_Parser parser = nullptr;
  std::string_view href;
  int depth = 0;
  bool rootIsXbel = false;
  Span rootStart{0, 0};  // the root's start tag
  std::vector<std::pair<std::string, std::string>> rootAttributes;
  XML_Index rootEnd = -1, rootEndLength = 0;
  std::vector<Span> drops;  // the document's bookmarks
  XML_Index dropStart = -1, dropStartLength = 0;
  bool fromEntity = false;  // a bookmark of the document that no bytes of the list spell
  bool otherEncoding = false;
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& s = *static_cast<Scan*>(data);
  const XML_Index at = XML_GetCurrentByteIndex(s.parser);
  const int length = XML_GetCurrentByteCount(s.parser);
  ++s.depth;
  if (s.depth == 1) {
    s.rootIsXbel = std::strcmp(name, "xbel") == 0;
    s.rootStart = {at, at + length};
    for (const XML_Char** a = attributes; a[0]; a += 2) s.rootAttributes.emplace_back(a[0], a[1]);
  } else if (s.depth == 2 && std::strcmp(name, "bookmark") == 0) {
    for (const XML_Char** a = attributes; a[0]; a += 2) {
      if (std::strcmp(a[0], "href") != 0 || !SameFileUri(a[1], s.href)) continue;
      // Inside an entity's text the offsets are the reference's.
      if (length == 0) s.fromEntity = true;
      s.dropStart = at;
      s.dropStartLength = length;
    }
  }
}

void OnEnd(void* data, const XML_Char*) {
  auto& s = *static_cast<Scan*>(data);
  const XML_Index at = XML_GetCurrentByteIndex(s.parser);
  const int length = XML_GetCurrentByteCount(s.parser);
  if (s.depth == 2 && s.dropStart >= 0) {
    // An empty-element tag ends where it starts, and its end counts no bytes.
    s.drops.push_back({s.dropStart, length == 0 ? s.dropStart + s.dropStartLength : at + length});
    s.dropStart = -1;
  } else if (s.depth == 1) {
    s.rootEnd = at;
    s.rootEndLength = length;
  }
  --s.depth;
}

void OnDeclaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
  auto& s = *static_cast<Scan*>(data);
  if (encoding && !win1252::EqualsNoCase(encoding, "UTF-8") && !win1252::EqualsNoCase(encoding, "US-ASCII"))
    s.otherEncoding = true;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The span with its indent and line break, when nothing else shares its lines.
Span WholeLines(std::string_view text, Span s) {
  size_t b = static_cast<size_t>(s.begin), e = static_cast<size_t>(s.end);
  while (b > 0 && Blank(text[b - 1])) --b;
  if (b > 0 && text[b - 1] != '\n') return s;
  while (e < text.size() && Blank(text[e])) ++e;
  if (text.substr(e, 2) == "\r\n") return {static_cast<XML_Index>(b), static_cast<XML_Index>(e + 2)};
  if (e < text.size() && text[e] == '\n') return {static_cast<XML_Index>(b), static_cast<XML_Index>(e + 1)};
  return s;
}

// True when the text is XML that a reader minding namespaces takes whole.
bool WellFormed(std::string_view text);

// The list to write, when it is one every reader takes: an entry that
// would spoil it (a name no UTF-8, a prefix the list binds to nothing) is
// not written.
std::optional<std::string> Checked(std::string out) {
  if (!WellFormed(out)) return std::nullopt;
  return out;
}

bool WellFormed(std::string_view text) {
  XML_Parser parser = XML_ParserCreateNS("UTF-8", '\n');
  if (!parser) return false;
  const bool parsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return parsed;
}

}  // namespace

bool SameFileUri(std::string_view a, std::string_view b) {
  const auto pa = FilePath(a), pb = FilePath(b);
  return pa && pb ? *pa == *pb : a == b;
}

std::optional<std::string> PutBookmark(std::string_view xbel, std::string_view href, std::string_view given,
                                       const std::vector<std::pair<std::string, std::string>>& prefixes) {
  Scan s;
  s.href = href;
  // Read as UTF-8 whatever it declares: the entry put in is UTF-8, and a
  // list in another encoding is left alone.
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (!parser) return std::nullopt;
  s.parser = parser;
  XML_SetUserData(parser, &s);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetXmlDeclHandler(parser, OnDeclaration);
  const bool parsed = XML_Parse(parser, xbel.data(), static_cast<int>(xbel.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!parsed || !s.rootIsXbel || s.rootEnd < 0 || s.fromEntity || s.otherEncoding) return std::nullopt;

  // A list that binds the entry's prefixes otherwise, or not at all, still
  // reads the entry as meant.
  std::string declarations;
  for (const auto& [prefix, name] : prefixes) {
    const std::pair<std::string, std::string> bound("xmlns:" + prefix, name);
    if (std::find(s.rootAttributes.begin(), s.rootAttributes.end(), bound) == s.rootAttributes.end())
      declarations += " " + bound.first + "=\"" + name + "\"";
  }
  std::string entry(given);
  if (!declarations.empty()) {
    const size_t tag = entry.find('<');
    const size_t nameEnd = tag == std::string::npos ? tag : entry.find_first_of(" \t\n/>", tag);
    if (nameEnd != std::string::npos) entry.insert(nameEnd, declarations);
  }

  std::string out;
  out.reserve(xbel.size() + entry.size());
  size_t pos = 0;
  for (const Span& d : s.drops) {
    const Span w = WholeLines(xbel, d);
    out.append(xbel.substr(pos, static_cast<size_t>(w.begin) - pos));
    pos = static_cast<size_t>(w.end);
  }
  if (s.rootEndLength == 0) {
    // "<xbel .../>": its tag opens the root, the entry and a closing tag follow.
    const size_t slash = static_cast<size_t>(s.rootStart.end) - 2;
    out.append(xbel.substr(pos, slash - pos));
    out += ">\n";
    out.append(entry);
    out += "</xbel>";
    out.append(xbel.substr(slash + 2));
    return Checked(std::move(out));
  }
  const size_t end = static_cast<size_t>(s.rootEnd);
  out.append(xbel.substr(pos, end - pos));
  if (!out.empty() && out.back() != '\n') out += '\n';
  out.append(entry);
  out.append(xbel.substr(end));
  return Checked(std::move(out));
}

}  // namespace recentlist
