/*
 * Checks how ReadRequest frames one HTTP request from the bytes received so far, and how
 * WithoutHeader takes a header out of request text. A table row gives the bytes and the expected
 * answer: complete with the request's length, more bytes needed, or refused with an HTTP status
 * and a text. The calls share no state, so a row stands for a whole receive buffer at one moment,
 * and a request still arriving is simply a shorter string. The limits come from RequestBounds,
 * where {} takes the defaults.
 */
#include "dashboard/request_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace torvalin {
namespace {

using Outcome = RequestRead::Outcome;

const std::string kGet = "GET / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n";

// Leaves out the blank line that ends a head. A caller that wants a complete head adds one more CR
// LF; without it, a row shows a bound being enforced while the head is still coming.
std::string Headers(int count, const std::string& line) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += line + "\r\n";
  return lines;
}

TEST(ReadRequest, FramesEachRequestByItsHeadAndItsOneLength) {
  // The body is 5 bytes of csrf= and 32 hex digits, which gives the 37 of Content-Length. The two
  // must change together, or the complete cases fail.
  const std::string post =
      "POST /collect HTTP/1.1\r\nHost: h\r\nContent-Length: 37\r\n\r\n"
      "csrf=0123456789abcdef0123456789abcdef";
  const std::string old =
      "GET /a?b=c HTTP/1.0\r\nUser-Agent: a b \xc3\xa4\r\n\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    Outcome outcome;
    // Counts head and body but not what follows them; 0 as long as more bytes are needed.
    std::size_t length;
  };
  // The row with 64 header lines sits exactly on the default bound: 16 bytes of request line, 64
  // lines of 8 bytes and the blank line come to 530. One line more is refused in the next test.
  const Case cases[] = {
      {"a GET", kGet, Outcome::kComplete, kGet.size()},
      {"a GET with the next request after it", kGet + kGet, Outcome::kComplete,
       kGet.size()},
      {"a POST with its body", post, Outcome::kComplete, post.size()},
      {"a POST with the next request after its body", post + kGet,
       Outcome::kComplete, post.size()},
      {"a POST whose body has not all come", post.substr(0, post.size() - 1),
       Outcome::kNeedMore, 0},
      {"a head without its blank line", kGet.substr(0, kGet.size() - 2),
       Outcome::kNeedMore, 0},
      {"half a CR LF", kGet.substr(0, kGet.size() - 1), Outcome::kNeedMore, 0},
      {"nothing yet", "", Outcome::kNeedMore, 0},
      {"64 header lines", "GET / HTTP/1.1\r\n" + Headers(64, "X-a: b") + "\r\n",
       Outcome::kComplete, 16 + 64 * 8 + 2},
      {"HTTP/1.0 and a value with spaces and UTF-8", old, Outcome::kComplete,
       old.size()},
  };
  for (const Case& c : cases) {
    const RequestRead read = ReadRequest(c.bytes, {});
    EXPECT_EQ(read.outcome, c.outcome) << c.what;
    EXPECT_EQ(read.length, c.length) << c.what;
  }
  EXPECT_TRUE(ReadRequest(post, {}).has_body);
  EXPECT_FALSE(ReadRequest(kGet, {}).has_body);
}

TEST(ReadRequest, RefusesWhatCouldBeReadTwoWaysOrWithoutBound) {
  // Ends after the Host line, so that a row can add the headers under test and then close the head
  // or leave it open.
  const std::string start = "POST /collect HTTP/1.1\r\nHost: h\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  // Several rows lack the blank line or the body, because the refusal must not wait for bytes that
  // may never come. Three lines of 6007 bytes after a request line of 16 make 18037, above 16384
  // though each line is below 8192. The length 4294967297 is 2^32 + 1, hence the 1 in its
  // description.
  const Case cases[] = {
      {"two Content-Length headers that differ",
       start + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
      {"two equal Content-Length headers",
       start + "Content-Length: 3\r\ncontent-length: 3\r\n\r\nabc", 400},
      {"Content-Length with Transfer-Encoding",
       start + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"a chunked body", start + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc",
       411},
      {"a length that is no number", start + "Content-Length: 3x\r\n\r\n", 400},
      {"a negative length", start + "Content-Length: -1\r\n\r\n", 400},
      {"two Host headers",
       "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\nHost: evil.test\r\n\r\n", 400},
      {"a GET with a body",
       "GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello", 400},
      {"a body above the bound, told by its length alone",
       start + "Content-Length: 1025\r\n\r\n", 413},
      {"a length of a billion bytes",
       start + "Content-Length: 1000000000\r\n\r\n", 413},
      {"a length past 32 bits, that a 32-bit count would take as 1",
       start + "Content-Length: 4294967297\r\n\r\n", 413},
      {"a length of more digits than any number holds",
       start + "Content-Length: " + std::string(40, '9') + "\r\n\r\n", 413},
      {"65 header lines", "GET / HTTP/1.1\r\n" + Headers(65, "X-a: b"), 431},
      {"a head above 16 KiB, each line within its own bound",
       "GET / HTTP/1.1\r\n" + Headers(3, "X-a: " + std::string(6000, 'b')),
       431},
      {"a header line above 8 KiB",
       "GET / HTTP/1.1\r\nX-a: " + std::string(9000, 'b'), 400},
      {"a long target", "GET /" + std::string(2100, 'a') + " HTTP/1.1\r\n",
       414},
      {"a long target still coming", "GET /" + std::string(2100, 'a'), 414},
      {"a line ended by LF alone", "GET / HTTP/1.1\nHost: h\n\n", 400},
      {"a CR inside a line", "GET / HTTP/1.1\r\nHost: a\rb\r\n\r\n", 400},
      {"a folded line", "GET / HTTP/1.1\r\nHost: h\r\n x\r\n\r\n", 400},
      {"a space before the colon",
       "GET / HTTP/1.1\r\nContent-Length : 3\r\n\r\n", 400},
      {"a line without a colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", 400},
      {"a control character in a value", "GET / HTTP/1.1\r\nX-a: b\x01\r\n\r\n",
       400},
      {"another version", "GET / HTTP/2.0\r\n\r\n", 400},
      {"a request line without a version", "GET /\r\n\r\n", 400},
      {"an empty line before the request", "\r\n" + kGet, 400},
  };
  for (const Case& c : cases) {
    const RequestRead read = ReadRequest(c.bytes, {});
    EXPECT_EQ(read.outcome, Outcome::kRefuse) << c.what;
    EXPECT_EQ(read.status, c.status) << c.what;
    // The wording is left open; a refusal only has to bring some explanation.
    EXPECT_FALSE(read.text.empty()) << c.what;
  }
}

TEST(ReadRequest, TakesItsBoundsFromTheCaller) {
  // The first request has 16 + 6 + 6 + 2 = 30 bytes of head and two header lines, so it fits both
  // bounds. The request with 60 letters reaches 79 bytes and is refused before its line end has
  // arrived.
  const RequestBounds small{
      .head_bytes = 64, .header_lines = 2, .body_bytes = 4};
  EXPECT_EQ(
      ReadRequest("GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\n\r\n", small).outcome,
      Outcome::kComplete);
  // The CR of the blank line after the last line allowed.
  EXPECT_EQ(ReadRequest("GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\n\r", small).outcome,
            Outcome::kNeedMore);
  EXPECT_EQ(
      ReadRequest("GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\n", small).status,
      431);
  EXPECT_EQ(
      ReadRequest("GET / HTTP/1.1\r\nA: " + std::string(60, 'a'), small).status,
      431);
  // The declared 5 is held against body_bytes = 4 once the head is complete, without a single body
  // byte. A body of exactly 4 passes, so the bound is inclusive.
  EXPECT_EQ(
      ReadRequest("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n", small).status,
      413);
  EXPECT_EQ(
      ReadRequest("POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcd", small)
          .outcome,
      Outcome::kComplete);
}

TEST(WithoutHeader, DropsTheNamedLinesOnlyAndKeepsTheBody) {
  // Names match without regard to case but only in full, so range goes and Ranges stays. The
  // target /range is untouched as well, since the request line is no header.
  EXPECT_EQ(WithoutHeader("GET /range HTTP/1.1\r\nHost: h\r\nrange: bytes=0-1,"
                          "2-3\r\nRanges: x\r\n\r\n",
                          "Range"),
            "GET /range HTTP/1.1\r\nHost: h\r\nRanges: x\r\n\r\n");
  // What follows the blank line is body, so a line there that looks like the header must survive.
  EXPECT_EQ(WithoutHeader("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n"
                          "Range: 0-\r\n",
                          "Range"),
            "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nRange: 0-\r\n");
}

}  // namespace
}  // namespace torvalin
