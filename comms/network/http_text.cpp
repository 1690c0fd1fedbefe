/*
 * Reads HTTP answers in two ways that share the same parsers. ReplyReader keeps state: its caller
 * hands it the same growing text each time, with Update before Complete, so that a length found in
 * the header block can end the wait. The free functions keep none and judge a text as it stands:
 * header lookups go through EachHeaderValue, lengths through LengthList, and Content combines
 * status, framing and chunk decoding. RequestTarget serves the sending side.
 */
#include "comms/network/http_text.h"

#include "comms/network/net_text.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"

namespace httptext {
namespace {

// Case-insensitive search of an ASCII needle.
size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from) {
  // Only the searched text is folded to capitals, so the needle must be given in capitals; a small
  // letter in it would never match.
  if (needle.size() > hay.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() &&
           win1252::ToUpper(static_cast<unsigned char>(hay[i + k])) == static_cast<unsigned char>(needle[k]))
      ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

constexpr size_t kNoLengthLimit = 99999;

// A chunked body: each chunk's size in hexadecimal (extensions after ";"
// passed over), its bytes and CR LF; a chunk of size 0, trailer lines and
// an empty line end it.
bool DecodeChunked(std::string_view in, std::string& out) {
  size_t pos = 0;
  // For "4;x" CR LF "Wiki" CR LF "0" CR LF CR LF, the first size is 4 and pos goes to 5, then to
  // 11 past the data; the zero chunk moves it to 14, where the empty line ends the body. After a
  // failure, out still holds the chunks decoded so far.
  for (;;) {
    const size_t eol = in.find("\r\n", pos);
    if (eol == std::string_view::npos) return false;
    const std::string_view head = in.substr(pos, eol - pos);
    const std::string_view line = tools::TrimBlanksView(head.substr(0, head.find(';')));
    long long size = 0;
    if (!nettext::ReadHex(line, size)) return false;
    pos = eol + 2;
    if (size == 0) {
      for (;;) {
        const size_t end = in.find("\r\n", pos);
        if (end == std::string_view::npos) return false;
        if (end == pos) return true;
        pos = end + 2;
      }
    }
    const auto n = static_cast<size_t>(size);
    // pos stands just after a CR LF that was found, so the subtraction cannot wrap. The size test
    // must come first, because substr throws when its start lies past the end.
    if (in.size() - pos < n + 2 || in.substr(pos + n, 2) != "\r\n") return false;
    out.append(in.substr(pos, n));
    pos += n + 2;
  }
}

// Hands `f` the trimmed value of each header line `name` of the header
// block, in order, while it answers true.
template <typename F>
void EachHeaderValue(std::string_view reply, std::string_view name, F f) {
  const size_t end = reply.find("\r\n\r\n");
  size_t pos = reply.find("\r\n");
  // The search starts at the first CR LF, so the status line is never taken for a header. In a cut
  // header block end is npos, and the lines that did arrive are still read.
  while (pos != std::string_view::npos && pos < end) {
    const size_t start = pos + 2;
    const size_t next = reply.find("\r\n", start);
    const std::string_view line = reply.substr(start, next - start);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos &&
        win1252::EqualsNoCase(tools::TrimBlanks(line.substr(0, colon)), name) &&
        !f(tools::TrimBlanksView(line.substr(colon + 1))))
      return;
    pos = next;
  }
}

}  // namespace

std::string RequestTarget(const std::string& page) {
  std::string p = (!page.empty() && (page[0] == '/' || page[0] == '\\')) ? page : "/" + page;
  std::string out;
  out.reserve(p.size());
  for (char c : p) {
    if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out += c;
  }
  return out;
}

void ReplyReader::Update(const std::string& response) {
  if (headerEnd_ != 0) return;
  size_t end = response.find("\r\n\r\n");
  if (end == std::string::npos) {
    if (response.size() > kNoLengthLimit) announced_ = -1;
    return;
  }
  headerEnd_ = end + 4;
  long long value = 0;
  const AnnouncedLength length = ContentLength(std::string_view(response.data(), headerEnd_), value);
  // Set before the return below, so that differing lengths are noticed even when the header block
  // outgrew the limit.
  lengthsDiffer_ = length == AnnouncedLength::kDiffering;
  if (announced_ != 0) return;  // long past the limit before its end came
  announced_ = -1;
  // A header block of 100 bytes announcing 50 gives a total of 150. An announced 0 still sets the
  // total, so the answer is complete at once, but announced_ becomes -1 because 0 there means not
  // yet known.
  if (length == AnnouncedLength::kWhole) {
    expectedTotal_ = static_cast<long long>(headerEnd_) + value;
    announced_ = value > 0 ? value : -1;
  }
}

bool ReplyReader::Complete(const std::string& response) {
  if (expectedTotal_ >= 0 && static_cast<long long>(response.size()) >= expectedTotal_) return true;
  if (marked_) return true;
  // Both markers are 7 bytes long, so stepping back 8 finds one split between two arrivals: after
  // 1000 bytes the next search starts at 992.
  size_t from = scanned_ > 8 ? scanned_ - 8 : 0;
  scanned_ = response.size();
  marked_ = FindNoCase(response, "</HTML>", from) != std::string_view::npos ||
            FindNoCase(response, "\r\n.END.", from) != std::string_view::npos;
  return marked_;
}

bool ReplyReader::Short(const std::string& response) const {
  return expectedTotal_ >= 0 && static_cast<long long>(response.size()) < expectedTotal_;
}

bool ReplyReader::HeaderCut(const std::string& response) const {
  // The empty text needs its own test, since StatusCode gives 0 for it as for any beginning of
  // "HTTP/".
  return headerEnd_ == 0 && !response.empty() && StatusCode(response) >= 0;
}

long long ReplyReader::BodyReceived(const std::string& response) const {
  return headerEnd_ == 0 ? 0 : static_cast<long long>(response.size() - headerEnd_);
}

int StatusCode(std::string_view reply) {
  if (reply.size() < 5) return std::string_view("HTTP/").substr(0, reply.size()) == reply ? 0 : -1;
  if (reply.substr(0, 5) != "HTTP/") return -1;
  size_t eol = reply.find("\r\n");
  if (eol == std::string_view::npos) return 0;
  std::string_view line = reply.substr(0, eol);
  size_t sp = line.find(' ');
  if (sp == std::string_view::npos) return -1;
  long long code = nettext::LeadingNumber(line.substr(sp + 1));
  return code >= 100 && code <= 999 ? static_cast<int>(code) : -1;
}

std::string_view Body(std::string_view reply) {
  if (StatusCode(reply) < 0) return reply;
  size_t end = reply.find("\r\n\r\n");
  // The result points into the caller's text and is valid only as long as that text is.
  return end == std::string_view::npos ? std::string_view() : reply.substr(end + 4);
}

std::string HeaderValue(std::string_view reply, std::string_view name) {
  std::string value;
  EachHeaderValue(reply, name, [&](std::string_view v) {
    value = v;
    return false;
  });
  return value;
}

std::string HeaderList(std::string_view reply, std::string_view name) {
  std::string list;
  EachHeaderValue(reply, name, [&](std::string_view v) {
    if (!list.empty()) list += ", ";
    list += v;
    return true;
  });
  return list;
}

AnnouncedLength ContentLength(std::string_view reply, long long& length) {
  return LengthList(HeaderList(reply, "Content-Length"), length);
}

AnnouncedLength LengthList(std::string_view list, long long& length) {
  length = 0;
  if (tools::TrimBlanksView(list).empty()) return AnnouncedLength::kNone;
  bool first = true;
  bool differ = false;
  for (size_t pos = 0;;) {
    const size_t comma = list.find(',', pos);
    const std::string_view member = list.substr(pos, comma - pos);
    long long value = 0;
    // A malformed member ends the reading at once and outranks a difference: "5, 7" is differing,
    // "5, 7, x" malformed. The length is meaningful only with kWhole.
    if (!nettext::WholeNumber(member, value) || value < 0) return AnnouncedLength::kMalformed;
    if (first)
      length = value;
    else if (value != length)
      differ = true;
    first = false;
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return differ ? AnnouncedLength::kDiffering : AnnouncedLength::kWhole;
}

bool Content(std::string_view reply, std::string& content) {
  // Cleared before the reply is read, so reply must not be a view of content itself.
  content.clear();
  // An HTTP answer that ended inside its header block has no content yet,
  // not an empty one.
  if (StatusCode(reply) >= 0 && reply.find("\r\n\r\n") == std::string_view::npos) return false;
  const std::string_view body = Body(reply);
  // A transfer coding takes precedence over any Content-Length. The joined list must be exactly
  // "chunked", so "gzip, chunked" is refused.
  if (const std::string coding = HeaderList(reply, "Transfer-Encoding"); !coding.empty()) {
    return win1252::EqualsNoCase(coding, "chunked") && DecodeChunked(body, content);
  }
  long long announced = 0;
  switch (ContentLength(reply, announced)) {
    case AnnouncedLength::kNone:
      content = body;
      return true;
    case AnnouncedLength::kWhole:
      if (static_cast<long long>(body.size()) < announced) return false;
      content = body.substr(0, static_cast<size_t>(announced));
      return true;
    // A length that is no whole number of bytes, or two of them, frames
    // nothing that could be trusted as the file.
    case AnnouncedLength::kMalformed:
    case AnnouncedLength::kDiffering:
      break;
  }
  return false;
}

}  // namespace httptext
