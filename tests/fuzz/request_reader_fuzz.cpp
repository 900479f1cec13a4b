// The dashboard's request reader on any bytes a client may send: it never
// reads past them or its bounds, a complete request's verdict never
// changes as more bytes come and a refusal stays one, a complete request's
// shorter starts need more bytes, and the request without its Range lines
// is read as complete again. Under the default bounds and under small
// ones, so that the bounds themselves are reached.
//
// Input: the bytes a connection has sent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dashboard/request_reader.h"
#include "fuzz_support.h"

namespace torvalin::fuzz {
namespace {

using Outcome = RequestRead::Outcome;

bool Same(const RequestRead& a, const RequestRead& b) {
  return a.outcome == b.outcome && a.length == b.length &&
         a.status == b.status && a.has_body == b.has_body;
}

void Check(std::string_view input, const RequestBounds& bounds) {
  const RequestRead read = ReadRequest(input, bounds);
  switch (read.outcome) {
    case Outcome::kNeedMore:
      Require(read.length == 0 && read.status == 0, "a verdict without one",
              input);
      return;
    case Outcome::kRefuse:
      Require(read.status == 400 || read.status == 411 || read.status == 413 ||
                  read.status == 414 || read.status == 431,
              "a refusal with another status", input);
      Require(!read.text.empty(), "a refusal without its sentence", input);
      // Its status may differ: the bytes may break a rule before the one
      // that refused.
      Require(ReadRequest(std::string(input) + "\r\n\r\nX", bounds).outcome ==
                  Outcome::kRefuse,
              "more bytes made a refusal a request", input);
      return;
    case Outcome::kComplete:
      break;
  }
  Require(read.length > 0 && read.length <= input.size(),
          "a request longer than the bytes", input);
  Require(read.length <= bounds.head_bytes + 2 + bounds.body_bytes,
          "a request beyond the bounds", input);
  const std::string_view request = input.substr(0, read.length);
  Require(Same(ReadRequest(request, bounds), read),
          "the request alone reads otherwise", input);
  Require(Same(ReadRequest(std::string(request) + "GET / HTTP/1.1\r\n", bounds),
               read),
          "the next request's bytes changed the first", input);
  for (const std::size_t shorter : {read.length - 1, read.length / 2}) {
    Require(ReadRequest(request.substr(0, shorter), bounds).outcome ==
                Outcome::kNeedMore,
            "the start of a complete request has a verdict", input);
  }
  const std::string plain = WithoutHeader(request, "Range");
  const RequestRead again = ReadRequest(plain, bounds);
  Require(again.outcome == Outcome::kComplete && again.length == plain.size(),
          "without its Range lines the request is not complete", input);
}

}  // namespace
}  // namespace torvalin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace torvalin::fuzz;
  const std::string_view input = AsText(data, size);
  Check(input, {});
  Check(input, {.head_bytes = 200, .header_lines = 4, .body_bytes = 8});
  return 0;
}
