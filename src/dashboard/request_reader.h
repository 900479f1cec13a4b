// The dashboard's request reader: where a request ends in the bytes a
// connection has sent, and whether it may be read at all. A pure function
// of the bytes so far, strictly bounded: one request line, a bounded count
// and size of header lines, one Host, one Content-Length and no
// Transfer-Encoding, a small body. The connection loop frames requests by
// it alone, so a body is never taken for the next request.
#ifndef TORVALIN_DASHBOARD_REQUEST_READER_H_
#define TORVALIN_DASHBOARD_REQUEST_READER_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace torvalin {

struct RequestBounds {
  std::size_t head_bytes = 16 * 1024;  // request line and header lines
  std::size_t header_lines = 64;
  // The only body is the form's CSRF field.
  std::size_t body_bytes = 1024;
};

struct RequestRead {
  enum class Outcome {
    kNeedMore,  // no verdict before more bytes come
    kComplete,  // the request is the first |length| bytes
    kRefuse,    // answer |status| with |text| and close the connection
  };
  Outcome outcome = Outcome::kNeedMore;
  std::size_t length = 0;  // head and body, when complete
  bool has_body = false;   // a Content-Length above 0
  int status = 0;
  std::string_view text = {};  // the refusal's sentence
};

// What the first request in |bytes| is, so far. Called again as more
// bytes come (the bounds keep each call short); lines end in CR LF, a lone
// CR or LF is refused.
RequestRead ReadRequest(std::string_view bytes, const RequestBounds& bounds);

// |request| (a complete one) without the header lines named |name|.
std::string WithoutHeader(std::string_view request, std::string_view name);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_REQUEST_READER_H_
