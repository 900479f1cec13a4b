/*
 * Finds where the first HTTP request in a buffer ends and refuses one that breaks the framing
 * rules. ReadRequest walks the head line by line, passing the request line to CheckRequestLine and
 * a Content-Length to ParseLength, and weighs the body's size only after the blank line. It keeps
 * nothing between calls, so each call starts again at the first byte. WithoutHeader is separate:
 * it copies a complete request and leaves out one header.
 */
#include "dashboard/request_reader.h"

#include <cstdint>
#include <optional>

#include "dashboard/request_rules.h"
#include "platform/ascii.h"

namespace torvalin {

namespace {

using Outcome = RequestRead::Outcome;

RequestRead Refuse(int status, std::string_view text) {
  return {.outcome = Outcome::kRefuse, .status = status, .text = text};
}

RequestRead BadRequest() { return Refuse(400, "Bad request"); }

bool IsTokenChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Visible characters, spaces, tabs and the bytes of UTF-8: no controls.
bool IsFieldChar(char c) {
  // Where char is signed, the bytes of UTF-8 are negative and would fail the comparison with 0x20;
  // the cast makes them 128 and above.
  const auto byte = static_cast<unsigned char>(c);
  return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// "METHOD TARGET HTTP/1.x", each part as HTTP has it.
std::optional<RequestRead> CheckRequestLine(std::string_view line) {
  const std::size_t first = line.find(' ');
  if (first == 0 || first == std::string_view::npos) return BadRequest();
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return BadRequest();
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, second - first - 1);
  // Takes all the rest of the line, so a third space ends up in the version, which then equals
  // neither allowed text.
  const std::string_view version = line.substr(second + 1);
  for (char c : method) {
    if (!IsTokenChar(c)) return BadRequest();
  }
  if (target.size() > kMaxTargetLength) return Refuse(414, "URL too long");
  if (target.empty()) return BadRequest();
  for (char c : target) {
    if (c == ' ' || !IsFieldChar(c) || c == '\t') return BadRequest();
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return BadRequest();
  return std::nullopt;
}

// The length of "Content-Length: DIGITS"; nullopt for any other value.
std::optional<std::size_t> ParseLength(std::string_view value,
                                       bool& too_large) {
  if (value.empty()) return std::nullopt;
  // Counted in 64 bits whatever the machine's size_t (armhf's has 32).
  std::uint64_t length = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    // Once the count passes 2^31 it stops growing, so it cannot wrap however many digits follow.
    // The loop still runs on, so that "99999999999x" is malformed rather than too large.
    if (!too_large) length = length * 10 + static_cast<std::uint64_t>(c - '0');
    if (length > (std::uint64_t{1} << 31)) too_large = true;
  }
  return static_cast<std::size_t>(too_large ? 0 : length);
}

}  // namespace

RequestRead ReadRequest(std::string_view bytes, const RequestBounds& bounds) {
  std::size_t position = 0;
  std::size_t lines = 0;
  int hosts = 0;
  int lengths = 0;
  bool chunked = false;
  std::size_t body = 0;
  bool bodiless = false;  // GET and HEAD
  for (;;) {
    const std::string_view rest = bytes.substr(position);
    const std::size_t newline = rest.find('\n');
    const std::string_view raw =
        newline == std::string_view::npos ? rest : rest.substr(0, newline);
    // An unfinished line may hold a CR only as its last byte, where the LF may still follow; a
    // finished one must have its first CR right before the LF.
    const std::size_t cr = raw.find('\r');
    // Each line ends in CR LF: a CR elsewhere or a LF alone is refused.
    if (newline == std::string_view::npos
            ? cr != std::string_view::npos && cr + 1 != raw.size()
            : raw.empty() || cr != raw.size() - 1) {
      return BadRequest();
    }
    // Without its CR, which may be that of the blank line still coming.
    const std::size_t line_length =
        raw.size() - (!raw.empty() && raw.back() == '\r' ? 1 : 0);
    if (lines == 0) {
      // The request line: only its target may be long.
      if (line_length > kMaxTargetLength + 32) {
        return Refuse(414, "URL too long");
      }
    } else if (line_length > kMaxHeaderLength) {
      return BadRequest();
    }
    // lines counts the request line too: with header_lines at 64, the 64th header is read while
    // lines is 64 and passes, the 65th is refused. The blank line has length 0 and is let through
    // after a full set of headers.
    if (position + line_length > bounds.head_bytes ||
        (lines > bounds.header_lines && line_length > 0)) {
      return Refuse(431, "Request header too large");
    }
    // Needs more bytes. The size checks above have already run on the part that came, so a line
    // that never ends is refused instead of being waited for.
    if (newline == std::string_view::npos) return {};
    const std::string_view line = raw.substr(0, line_length);
    position += newline + 1;
    // The request line is judged as soon as it is whole, before any header has arrived.
    if (lines++ == 0) {
      if (auto refused = CheckRequestLine(line)) return *refused;
      bodiless = line.starts_with("GET ") || line.starts_with("HEAD ");
      continue;
    }
    if (line.empty()) break;  // the end of the head
    // No folded lines, no space before the colon.
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return BadRequest();
    const std::string_view name = line.substr(0, colon);
    for (char c : name) {
      if (!IsTokenChar(c)) return BadRequest();
    }
    const std::string_view value = Trimmed(line.substr(colon + 1));
    for (char c : value) {
      if (!IsFieldChar(c)) return BadRequest();
    }
    if (EqualsIgnoringAsciiCase(name, "Host")) {
      if (++hosts > 1) return BadRequest();
    } else if (EqualsIgnoringAsciiCase(name, "Transfer-Encoding")) {
      chunked = true;
    } else if (EqualsIgnoringAsciiCase(name, "Content-Length")) {
      if (++lengths > 1) return BadRequest();
      bool too_large = false;
      const std::optional<std::size_t> length = ParseLength(value, too_large);
      if (!length) return BadRequest();
      // One byte over the bound is enough to reach the 413 below, whatever the size of the number
      // sent.
      body = too_large ? bounds.body_bytes + 1 : *length;
    }
  }
  // Waits for the end of the head, as the two headers may come in either order. Together they give
  // two answers to where the body ends, hence 400; Transfer-Encoding alone gets 411.
  if (chunked) {
    return lengths > 0 ? BadRequest() : Refuse(411, "Length required");
  }
  // A body where none has a meaning is one to be read as a request.
  if (bodiless && body > 0) return BadRequest();
  if (body > bounds.body_bytes) return Refuse(413, "Request too large");
  // position is now the length of the head: with a head of 90 bytes and a body of 20, the request
  // is complete at 110 bytes, and what lies beyond is left for the next one.
  if (bytes.size() - position < body) return {};
  return {.outcome = Outcome::kComplete,
          .length = position + body,
          .has_body = body > 0};
}

// Lines are copied with their line ends, so what is kept stays byte for byte as it was sent. Every
// line of that name goes, not just the first.
std::string WithoutHeader(std::string_view request, std::string_view name) {
  std::string kept;
  kept.reserve(request.size());
  std::size_t position = 0;
  bool first = true;
  while (position < request.size()) {
    const std::size_t newline = request.find('\n', position);
    const std::size_t end =
        newline == std::string_view::npos ? request.size() : newline + 1;
    const std::string_view line = request.substr(position, end - position);
    position = end;
    // The body is copied whole from here, since a line in it could look like the named header.
    if (!first && line == "\r\n") {
      kept += line;
      kept += request.substr(position);  // the body
      break;
    }
    const std::size_t colon = line.find(':');
    // The request line stays whatever it holds, as its target may contain a colon.
    if (first || colon == std::string_view::npos ||
        !EqualsIgnoringAsciiCase(line.substr(0, colon), name)) {
      kept += line;
    }
    first = false;
  }
  return kept;
}

}  // namespace torvalin
