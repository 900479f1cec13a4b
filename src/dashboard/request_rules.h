// Who may come in and what a request may look like: the dashboard's rules
// as pure functions of the request's texts, so that each is tried alone.
#ifndef TORVALIN_DASHBOARD_REQUEST_RULES_H_
#define TORVALIN_DASHBOARD_REQUEST_RULES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace torvalin {

// The limits of a request the server reads.
inline constexpr std::size_t kMaxTargetLength = 2048;  // path and query
inline constexpr std::size_t kMaxHeaderLength = 8192;  // each header line
// The shortest token the server accepts.
inline constexpr std::size_t kMinTokenLength = 16;
// The cookie that ?token= sets.
inline constexpr std::string_view kTokenCookie = "torvalin_token";

// Where the server listens: "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:80".
struct ListenAddress {
  std::string host;  // without brackets
  int port = 0;      // 0: the system chooses
  // Whether only this machine can reach |host|, once JudgeLoopback has
  // looked at what it resolves to. Until then a literal address is judged
  // by itself and a name is held to the Host rule of loopback, the
  // stricter one.
  std::optional<bool> loopback = std::nullopt;

  // "127.0.0.1:8080" or "[::1]:8080" with |actual_port|.
  std::string Authority(int actual_port) const;
};

// The address of |text| ("HOST:PORT", an IPv6 host in brackets, a port of
// 0 to 65535); nullopt for any other text.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// Whether only this machine can reach the literal address |host|
// (127.x.x.x, ::1, ::ffff:127.x.x.x), read as an address, not as text
// that begins like one; nullopt when |host| is a name ("localhost",
// "127.0.0.1.example", "127.1"), which only what it resolves to tells.
std::optional<bool> LiteralIsLoopback(std::string_view host);

// Whether a request whose Host header is |host_header| may be answered by
// a server on |listen| at |port|. On a loopback address (or one not known
// to be other) only the address itself or "localhost", with the port,
// are: another name resolving to it is a page elsewhere rebinding its
// DNS. On other addresses any Host is, as the token keeps strangers out.
bool HostAllowed(std::string_view host_header, const ListenAddress& listen,
                 int port);

// Compares in a time that depends on the lengths alone, not on where the
// texts first differ.
bool SameSecret(std::string_view given, std::string_view expected);

// The token of "Authorization: Bearer TOKEN"; nullopt for any other.
std::optional<std::string> BearerToken(std::string_view authorization);

// The value of cookie |name| in a Cookie header ("a=1; b=2").
std::optional<std::string> CookieValue(std::string_view cookie_header,
                                       std::string_view name);

// True when every "%" of |target| is followed by two hexadecimal digits.
bool PercentEncodingValid(std::string_view target);

// Where a request that brought ?token= is sent once the cookie is set:
// its |target| (path and query, as the request line has it) without any
// "token" parameter, the others kept in their order, and always a path on
// this server: the leading slashes (and backslashes, which browsers read
// as slashes) of "//elsewhere.example/" become one, so that the answer
// never sends the browser to another host.
std::string TokenlessTarget(std::string_view target);

// A new secret from the system's random source: 32 hexadecimal digits,
// for a token or the page's CSRF field.
std::string NewSecret();

// What the access rule says of a request.
enum class Access {
  kAllowed,
  kAllowedSetCookie,  // by ?token=: set the cookie, send the user on
  kBadHost,           // 421
  kNoToken,           // 401
};

struct AccessRequest {
  std::string_view host = {};                        // the Host header
  std::string_view authorization = {};               // the Authorization header
  std::string_view cookie = {};                      // the Cookie header
  std::optional<std::string_view> query_token = {};  // ?token=
};

// The Host rule, then the token (when |token| is not empty) from the
// cookie, the Bearer header or ?token=.
Access CheckAccess(const AccessRequest& request, const ListenAddress& listen,
                   int port, std::string_view token);

// Whether a POST may change anything: its Origin is the server's own
// ("http://" and the Host it was sent to) and its CSRF field is the
// server's. A missing Origin or field fails.
bool PostAllowed(std::string_view origin, std::string_view host_header,
                 std::string_view csrf_field, std::string_view csrf_token);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_REQUEST_RULES_H_
