/*
 * Decides whether a request may be answered, from its header texts and the listening address
 * alone. CheckAccess applies HostAllowed first and then looks for the token in the cookie, the
 * Bearer header and the query, comparing each through SameSecret. When the query brought it,
 * TokenlessTarget gives the address to go on to without it. PostAllowed is a further check for
 * requests that change something. The rules share no state, and texts that cannot be read come
 * back as nullopt or false.
 */
#include "dashboard/request_rules.h"

#include <charconv>

#include "platform/ascii.h"
#include "platform/desktop_launch.h"
#include "platform/ip_address.h"

namespace torvalin {

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

// At most five characters are taken, so the number always fits an int before it is held to 65535.
// The end must be reached too: "80x" stops at the x and is refused.
std::optional<int> ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 0 ||
      port > 65535) {
    return std::nullopt;
  }
  return port;
}

// Whether the percent-encoded parameter name |encoded| reads |name| once
// decoded, as the server reads the parameters ("%74oken" is "token").
bool EncodedNameIs(std::string_view encoded, std::string_view name) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < encoded.size(); ++i, ++at) {
    char c = encoded[i];
    // For "%74oken" the digits 7 and 4 give 0x74, which is 't'; i skips the two digits while at
    // moves by one. A "%" without two digits after it is compared as it stands.
    if (c == '%' && i + 2 < encoded.size() && IsHexDigit(encoded[i + 1]) &&
        IsHexDigit(encoded[i + 2])) {
      const auto value = [](char d) {
        return d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
      };
      c = static_cast<char>(value(encoded[i + 1]) << 4 | value(encoded[i + 2]));
      i += 2;
    } else if (c == '+') {
      c = ' ';
    }
    if (at >= name.size() || c != name[at]) return false;
  }
  // Equal only when the whole name was used up: "tok" matches three letters of "token" and still
  // fails here.
  return at == name.size();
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

}  // namespace

std::string ListenAddress::Authority(int actual_port) const {
  // Only an IPv6 host can hold a colon, as ParseListenAddress refuses one outside brackets; the
  // brackets keep it apart from the port's colon.
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(actual_port);
}

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
  ListenAddress address;
  std::string_view port_text;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() ||
        text[close + 1] != ':') {
      return std::nullopt;
    }
    address.host = std::string(text.substr(1, close - 1));
    port_text = text.substr(close + 2);
  } else {
    // The last colon divides host and port. A colon left in the host means an IPv6 address without
    // brackets, such as "::1:80", where the port could not be told from the address, so it is
    // refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    address.host = std::string(text.substr(0, colon));
    if (address.host.find(':') != std::string::npos) return std::nullopt;
    port_text = text.substr(colon + 1);
  }
  if (address.host.empty()) return std::nullopt;
  for (char c : address.host) {
    const bool fits = IsHexDigit(c) || (c >= 'g' && c <= 'z') ||
                      (c >= 'G' && c <= 'Z') || c == '.' || c == '-' ||
                      c == ':';
    if (!fits) return std::nullopt;
  }
  const std::optional<int> port = ParsePort(port_text);
  if (!port) return std::nullopt;
  address.port = *port;
  return address;
}

std::optional<bool> LiteralIsLoopback(std::string_view host) {
  const std::optional<IpAddress> address = ParseIpAddress(host);
  if (!address) return std::nullopt;
  return IsLoopbackAddress(*address);
}

bool HostAllowed(std::string_view host_header, const ListenAddress& listen,
                 int port) {
  // What resolving the host found comes first, then the literal address itself; a name not yet
  // resolved counts as loopback and so gets the strict rule.
  const bool loopback =
      listen.loopback.value_or(LiteralIsLoopback(listen.host).value_or(true));
  if (!loopback) return true;
  const std::string host = AsciiLowerCopy(Trimmed(host_header));
  const std::string port_part = ":" + std::to_string(port);
  // The port must be written out: with port 8080, "localhost:8080" passes and "localhost" alone
  // does not.
  return host == listen.Authority(port) || host == "localhost" + port_part;
}

bool SameSecret(std::string_view given, std::string_view expected) {
  // A difference in length is noted here and the loop still runs in full. Differences are gathered
  // with OR, so a later equal byte cannot clear an earlier one.
  unsigned difference = given.size() == expected.size() ? 0 : 1;
  const std::size_t length = expected.size();
  for (std::size_t i = 0; i < length; ++i) {
    // Past the end of |given| it is compared with itself: the time depends
    // on |expected|'s length only.
    const char g = i < given.size() ? given[i] : expected[i];
    difference |=
        static_cast<unsigned char>(g) ^ static_cast<unsigned char>(expected[i]);
  }
  // An empty expected secret matches nothing, not even an empty text; otherwise an unset secret
  // would let a missing field pass.
  return difference == 0 && length > 0;
}

std::optional<std::string> BearerToken(std::string_view authorization) {
  authorization = Trimmed(authorization);
  const std::size_t space = authorization.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  if (AsciiLowerCopy(authorization.substr(0, space)) != "bearer") {
    return std::nullopt;
  }
  const std::string_view token = Trimmed(authorization.substr(space + 1));
  if (token.empty()) return std::nullopt;
  return std::string(token);
}

// The first cookie of that name wins. The value starts after the first "=", so "a=b=c" gives "b=c"
// for a.
std::optional<std::string> CookieValue(std::string_view cookie_header,
                                       std::string_view name) {
  while (!cookie_header.empty()) {
    const std::size_t end = cookie_header.find(';');
    const std::string_view pair = Trimmed(cookie_header.substr(0, end));
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos &&
        Trimmed(pair.substr(0, equals)) == name) {
      return std::string(Trimmed(pair.substr(equals + 1)));
    }
    if (end == std::string_view::npos) break;
    cookie_header.remove_prefix(end + 1);
  }
  return std::nullopt;
}

bool PercentEncodingValid(std::string_view target) {
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] != '%') continue;
    // A "%" needs two characters after it: "%4" has size 2, and 0 + 2 reaches it, so it is
    // refused.
    if (i + 2 >= target.size()) return false;
    if (!IsHexDigit(target[i + 1]) || !IsHexDigit(target[i + 2])) return false;
    i += 2;
  }
  return true;
}

// For example "/page?token=abc&by=week" becomes "/page?by=week", and "/page?token=abc" becomes
// "/page". Parameters that stay are copied still encoded, not decoded and written anew.
std::string TokenlessTarget(std::string_view target) {
  const std::size_t question = target.find('?');
  std::string_view path = target.substr(0, question);
  // Whatever comes first, a path of this server's: "//host/" and "/\host/"
  // would be another host's to the browser, "http://host/" too, and so
  // "/\t/host/", as a browser drops tabs and line ends from a URL.
  while (!path.empty() && (path.front() == '/' || path.front() == '\\' ||
                           static_cast<unsigned char>(path.front()) <= ' ')) {
    path.remove_prefix(1);
  }
  std::string result = "/" + std::string(path);
  if (question == std::string_view::npos) return result;
  std::string_view query = target.substr(question + 1);
  // Becomes "&" only after a parameter has been kept, so the first one kept follows "?" even when
  // the token stood before it, and no bare "?" is left when none is kept.
  char separator = '?';
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    const std::string_view name = pair.substr(0, pair.find('='));
    if (!pair.empty() && !EncodedNameIs(name, "token")) {
      result += separator;
      result += pair;
      separator = '&';
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return result;
}

std::string NewSecret() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // Each of the 16 bytes gives two digits, the high half first: 0xA7 becomes "a7". The bytes must
  // be unsigned for the shift to give an index of 0 to 15.
  for (unsigned char byte : RandomBytes(16)) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

Access CheckAccess(const AccessRequest& request, const ListenAddress& listen,
                   int port, std::string_view token) {
  // The Host rule comes before the token, so it holds even for a server without one and for a
  // request that brings the right token.
  if (!HostAllowed(request.host, listen, port)) return Access::kBadHost;
  if (token.empty()) return Access::kAllowed;
  // A wrong cookie does not end the check: an outdated one may come along with a valid Bearer
  // header or ?token=. The cookie goes first, so a browser that already has it is not made to set
  // it again.
  if (const auto cookie = CookieValue(request.cookie, kTokenCookie);
      cookie && SameSecret(*cookie, token)) {
    return Access::kAllowed;
  }
  if (const auto bearer = BearerToken(request.authorization);
      bearer && SameSecret(*bearer, token)) {
    return Access::kAllowed;
  }
  if (request.query_token && SameSecret(*request.query_token, token)) {
    return Access::kAllowedSetCookie;
  }
  return Access::kNoToken;
}

bool PostAllowed(std::string_view origin, std::string_view host_header,
                 std::string_view csrf_field, std::string_view csrf_token) {
  // The port is part of the comparison, as Host carries it. An https origin never matches, and
  // neither does "null".
  const std::string own = "http://" + AsciiLowerCopy(Trimmed(host_header));
  const bool same_origin =
      !host_header.empty() && AsciiLowerCopy(origin) == own;
  // Both are looked at whatever the first says, as SameSecret takes its
  // time whatever the field.
  const bool csrf_matches = SameSecret(csrf_field, csrf_token);
  return same_origin && csrf_matches;
}

}  // namespace torvalin
