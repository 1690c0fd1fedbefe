#pragma once
// Reading and writing the HTTP texts of the GET client and the form post.
#include <string>
#include <string_view>

namespace httptext {

// The request target of a page: the page when it starts with "/" or "\",
// else "/" + page.  CR and LF are written as %0D and %0A, so that no page
// can end the request line early and add header lines of its own.
std::string RequestTarget(const std::string& page);

// Follows an answer as it arrives and tells when it has ended: at its
// announced length when its header block gives one, or at the "</HTML>"
// marker (any case) or a line ".END.", whichever comes first; otherwise
// never (the caller's deadline or the peer's close end it).  An answer
// that ended before its announced length is short, one that ended inside
// its header block is cut, and one that announces two different lengths
// frames nothing: each a failed request.
class ReplyReader {
 public:
  void Update(const std::string& response);
  bool Complete(const std::string& response);
  bool Short(const std::string& response) const;
  // An HTTP answer (or the start of one) whose header block has not ended.
  bool HeaderCut(const std::string& response) const;
  bool LengthsDiffer() const { return lengthsDiffer_; }
  // 0 while not known, -1 when known to be unknown, else the body length.
  long long Announced() const { return announced_; }
  // The body bytes that have arrived (0 while the header block has not).
  long long BodyReceived(const std::string& response) const;

 private:
  long long announced_ = 0;
  size_t headerEnd_ = 0;          // after the blank line, once it came
  long long expectedTotal_ = -1;  // whole answer's length when announced
  size_t scanned_ = 0;            // the markers were looked for up to here
  bool marked_ = false;
  bool lengthsDiffer_ = false;
};

// The status code of an answer: -1 when it does not start as an HTTP
// answer, 0 while its status line is incomplete.
int StatusCode(std::string_view reply);

// The body of an HTTP answer ("" until its header block is complete); a
// text that is no HTTP answer is all body.
std::string_view Body(std::string_view reply);

// The value of the header line `name` of an answer (the name compared
// without regard to case, blanks trimmed); "" when absent.
std::string HeaderValue(std::string_view reply, std::string_view name);

// The values of every header line `name` of an answer's header block,
// joined with ", " as one list, the way HTTP reads repeated lines; "" when
// absent.
std::string HeaderList(std::string_view reply, std::string_view name);

// The body length that an answer's Content-Length lines announce.  Each
// line may hold a list; every member must be the same whole number of
// bytes for the length to be known.
enum class AnnouncedLength { kNone, kWhole, kMalformed, kDiffering };
AnnouncedLength ContentLength(std::string_view reply, long long& length);
// The same reading of a Content-Length value already joined into a list
// (as another HTTP client hands its repeated lines).
AnnouncedLength LengthList(std::string_view list, long long& length);

// What a whole answer delivers as its content, as its framing gives it: a
// chunked body decoded, otherwise the body up to the length it announces
// (what comes after it is not the content).  False when the content did
// not come whole: the header block cut, chunks malformed or cut before the
// last one, fewer bytes than announced, a length that is no whole number
// or two different lengths, or a transfer coding other than chunked.
bool Content(std::string_view reply, std::string& content);

}  // namespace httptext
