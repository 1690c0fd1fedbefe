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
// that ended before its announced length is short: a failed request.
class ReplyReader {
 public:
  void Update(const std::string& response);
  bool Complete(const std::string& response);
  bool Short(const std::string& response) const;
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

// What a whole answer delivers as its content, as its framing gives it: a
// chunked body decoded, otherwise the body up to the length it announces
// (what comes after it is not the content).  False when the content did
// not come whole: chunks malformed or cut before the last one, fewer bytes
// than announced, or a transfer coding other than chunked.
bool Content(std::string_view reply, std::string& content);

}  // namespace httptext
