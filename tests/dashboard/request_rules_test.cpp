/*
 * Pins down the rules that decide whether a request to the dashboard is served: parsing the listen
 * address, telling loopback from other addresses, matching the Host header, finding and comparing
 * the token, and accepting a POST by its origin and CSRF token. The functions are called directly
 * with plain values, so no socket or running server is involved. CheckAccess gives the combined
 * verdict, in which a wrong host outranks a right token. The last tests cover the request target
 * with its token removed and the making of new secrets.
 */
#include "dashboard/request_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace torvalin {
namespace {

TEST(ParseListenAddress, TakesHostAndPortAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<std::string> host;
    int port;
  };
  // A bare IPv6 address with a port, such as ::1:8080, is refused because the last group could
  // belong to either part; brackets settle it and are then left out of host. Port 0 is accepted,
  // and 65535 is the highest.
  const Case cases[] = {
      {"127.0.0.1:8080", "127.0.0.1", 8080}, {"0.0.0.0:0", "0.0.0.0", 0},
      {"[::1]:65535", "::1", 65535},         {"localhost:80", "localhost", 80},
      {"127.0.0.1", std::nullopt, 0},        {":8080", std::nullopt, 0},
      {"127.0.0.1:65536", std::nullopt, 0},  {"127.0.0.1:-1", std::nullopt, 0},
      {"127.0.0.1:80x", std::nullopt, 0},    {"::1:8080", std::nullopt, 0},
      {"[::1]8080", std::nullopt, 0},        {"a b:80", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto address = ParseListenAddress(c.text);
    // Once both sides agree, *c.host can be read below. A refused row stops at the continue, so
    // its port 0 is never compared.
    ASSERT_EQ(address.has_value(), c.host.has_value()) << c.text;
    if (!address) continue;
    EXPECT_EQ(address->host, *c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
  }
  // The port passed in replaces the parsed one: an address given with port 0 gets its real number
  // only when the socket is bound. The brackets dropped in parsing come back.
  EXPECT_EQ(ParseListenAddress("[::1]:0")->Authority(4242), "[::1]:4242");
}

TEST(LiteralIsLoopback, ReadsTheAddressNotHowItsTextBegins) {
  struct Case {
    const char* host;
    std::optional<bool> loopback;  // nullopt: a name, to be resolved
  };
  const Case cases[] = {
      {"127.0.0.1", true},
      {"127.255.255.254", true},
      {"::1", true},
      {"0:0:0:0:0:0:0:1", true},
      {"::ffff:127.0.0.1", true},
      {"::FFFF:7f00:1", true},
      {"0.0.0.0", false},
      {"10.0.0.1", false},
      {"128.0.0.1", false},
      {"::", false},
      {"::2", false},
      {"1::1", false},
      {"::127.0.0.1", false},  // IPv4-compatible, not mapped
      {"::ffff:10.0.0.1", false},
      {"127.0.0.1.example", std::nullopt},
      {"127.example", std::nullopt},
      {"127.1", std::nullopt},       // a short numeric form: resolved
      {"0127.0.0.1", std::nullopt},  // octal to some readers
      {"127.0.0.256", std::nullopt},
      {"127.0.0.1.", std::nullopt},
      {"localhost", std::nullopt},
      {"::1::", std::nullopt},
      {":::1", std::nullopt},
      {"1:2:3:4:5:6:7:8:9", std::nullopt},
      {"12345::1", std::nullopt},
      {"::ffff:127.0.0.1:1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LiteralIsLoopback(c.host), c.loopback) << c.host;
  }
}

TEST(HostAllowed, OnLoopbackOnlyItsOwnAddressOrLocalhostWithThePort) {
  // The port in these addresses stays 0; the port that a Host header must name is the separate
  // argument 4242.
  const ListenAddress v4{"127.0.0.1", 0};
  const ListenAddress v6{"::1", 0};
  const ListenAddress any{"0.0.0.0", 0};
  // Names, as serve judges them by what they resolve to, and one not yet
  // judged.
  const ListenAddress name_here{"localhost", 0, true};
  const ListenAddress name_elsewhere{"127.0.0.1.example", 0, false};
  // Until a name has been judged, the strict rule holds: its own name with the port passes and a
  // foreign name does not.
  const ListenAddress name_unjudged{"127.0.0.1.example", 0};
  struct Case {
    const ListenAddress* listen;
    const char* host;
    bool allowed;
  };
  const Case cases[] = {
      {&v4, "127.0.0.1:4242", true},
      {&v4, "localhost:4242", true},
      {&v4, "LOCALHOST:4242", true},
      {&v4, "127.0.0.1", false},              // no port
      {&v4, "127.0.0.1:80", false},           // another port
      {&v4, "attacker.example:4242", false},  // a rebound name
      {&v4, "127.0.0.2:4242", false},
      {&v4, "", false},
      {&v6, "[::1]:4242", true},
      {&v6, "::1:4242", false},
      {&any, "192.168.1.20:4242", true},  // the token decides there
      {&any, "anything", true},
      {&name_here, "localhost:4242", true},
      {&name_here, "attacker.example:4242", false},
      {&name_elsewhere, "192.168.1.20:4242", true},  // the token decides
      {&name_unjudged, "127.0.0.1.example:4242", true},
      {&name_unjudged, "attacker.example:4242", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostAllowed(c.host, *c.listen, 4242), c.allowed) << c.host;
  }
}

TEST(SameSecret, EqualOnlyForTheSameNonEmptyText) {
  EXPECT_TRUE(SameSecret("0123456789abcdef", "0123456789abcdef"));
  // The unequal pairs have the last character changed, one missing and one too many, so neither a
  // shared prefix nor an equal length is enough.
  EXPECT_FALSE(SameSecret("0123456789abcdeX", "0123456789abcdef"));
  EXPECT_FALSE(SameSecret("0123456789abcde", "0123456789abcdef"));
  EXPECT_FALSE(SameSecret("0123456789abcdef0", "0123456789abcdef"));
  // Two empty texts count as different, so an unset secret cannot be met by a request that sends
  // nothing.
  EXPECT_FALSE(SameSecret("", ""));
}

TEST(BearerAndCookie, FindTheirValue) {
  EXPECT_EQ(BearerToken("Bearer abc"), "abc");
  // The scheme is matched in any letter case and the spaces around the value are dropped. A scheme
  // with nothing after it counts as no token.
  EXPECT_EQ(BearerToken("bearer   abc "), "abc");
  EXPECT_EQ(BearerToken("Basic abc"), std::nullopt);
  EXPECT_EQ(BearerToken("Bearer"), std::nullopt);
  EXPECT_EQ(BearerToken("Bearer "), std::nullopt);

  EXPECT_EQ(CookieValue("a=1; torvalin_token=xyz; b=2", "torvalin_token"),
            "xyz");
  EXPECT_EQ(CookieValue("torvalin_token=xyz", "torvalin_token"), "xyz");
  // The name has to match from its first character; finding it as the tail of a longer name must
  // not count.
  EXPECT_EQ(CookieValue("xtorvalin_token=xyz", "torvalin_token"), std::nullopt);
  EXPECT_EQ(CookieValue("", "torvalin_token"), std::nullopt);
}

TEST(PercentEncodingValid, NeedsTwoHexDigitsAfterEachPercent) {
  EXPECT_TRUE(PercentEncodingValid("/?by=month"));
  // Only the form is checked, not the decoded result: %ff passes although that byte alone is not
  // valid UTF-8.
  EXPECT_TRUE(PercentEncodingValid("/a%20b%2Fc%ff"));
  EXPECT_FALSE(PercentEncodingValid("/a%2"));
  EXPECT_FALSE(PercentEncodingValid("/a%"));
  EXPECT_FALSE(PercentEncodingValid("/a%zz"));
  // The first percent sign is followed by %4, and % is no hex digit, even though the %41 after it
  // is well formed.
  EXPECT_FALSE(PercentEncodingValid("/%%41"));
}

TEST(CheckAccess, TheHostFirstThenTheTokenFromCookieBearerOrQuery) {
  const ListenAddress any{"0.0.0.0", 0};
  const ListenAddress loopback{"127.0.0.1", 0};
  const std::string token = "0123456789abcdef";
  struct Case {
    const char* what;
    const ListenAddress* listen;
    // A view into the local token string or a literal, both of which outlive the table. Empty
    // means that no token is demanded.
    std::string_view token;
    AccessRequest request;
    Access access;
  };
  // The right token in the query gets a result of its own, kAllowedSetCookie, while in a cookie or
  // a bearer header it gives plain kAllowed. The last row carries a correct bearer token and still
  // ends in kBadHost.
  const Case cases[] = {
      {"loopback without token",
       &loopback,
       "",
       {.host = "127.0.0.1:9"},
       Access::kAllowed},
      {"loopback, foreign host",
       &loopback,
       "",
       {.host = "evil.example:9"},
       Access::kBadHost},
      {"token needed, none given",
       &any,
       token,
       {.host = "10.0.0.1:9"},
       Access::kNoToken},
      {"cookie",
       &any,
       token,
       {.host = "10.0.0.1:9", .cookie = "torvalin_token=0123456789abcdef"},
       Access::kAllowed},
      {"wrong cookie",
       &any,
       token,
       {.host = "10.0.0.1:9", .cookie = "torvalin_token=0123456789abcdee"},
       Access::kNoToken},
      {"bearer",
       &any,
       token,
       {.host = "10.0.0.1:9", .authorization = "Bearer 0123456789abcdef"},
       Access::kAllowed},
      {"query",
       &any,
       token,
       {.host = "10.0.0.1:9", .query_token = "0123456789abcdef"},
       Access::kAllowedSetCookie},
      {"wrong query",
       &any,
       token,
       {.host = "10.0.0.1:9", .query_token = "nope"},
       Access::kNoToken},
      {"token on loopback, foreign host",
       &loopback,
       token,
       {.host = "evil.example:9", .authorization = "Bearer 0123456789abcdef"},
       Access::kBadHost},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckAccess(c.request, *c.listen, 9, c.token), c.access)
        << c.what;
  }
}

TEST(PostAllowed, NeedsTheOwnOriginAndTheCsrfToken) {
  const std::string csrf = "fedcba9876543210fedcba9876543210";
  struct Case {
    const char* origin;
    const char* host;
    std::string field;
    bool allowed;
  };
  const Case cases[] = {
      {"http://127.0.0.1:9", "127.0.0.1:9", csrf, true},
      {"http://localhost:9", "localhost:9", csrf, true},
      {"", "127.0.0.1:9", csrf, false},  // no Origin
      {"null", "127.0.0.1:9", csrf, false},
      {"http://evil.example", "127.0.0.1:9", csrf, false},
      {"http://127.0.0.1:10", "127.0.0.1:9", csrf, false},
      {"https://127.0.0.1:9", "127.0.0.1:9", csrf, false},
      {"http://127.0.0.1:9", "127.0.0.1:9", "", false},
      {"http://127.0.0.1:9", "127.0.0.1:9", "fedcba9876543210", false},
      {"http://", "", csrf, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PostAllowed(c.origin, c.host, c.field, csrf), c.allowed)
        << c.origin << " " << c.host << " " << c.field;
  }
}

TEST(TokenlessTarget, KeepsTheRestOfTheQueryAndStaysOnThisServer) {
  struct Case {
    const char* target;
    const char* tokenless;
  };
  // A parameter goes when its decoded name is exactly token, with or without a value and however
  // often it occurs: %74 is t, while tokens and atoken stay. What is kept stays encoded, so %26
  // does not turn into a separator. Slashes, backslashes and tabs at the start shrink to one
  // slash, because a browser takes //evil.example as another host.
  const Case cases[] = {
      {"/?token=t", "/"},
      {"/?by=day&token=t", "/?by=day"},
      {"/api/report?by=day&from=2024-01-01&token=t&to=2024-02-01",
       "/api/report?by=day&from=2024-01-01&to=2024-02-01"},
      {"/?token=t&by=week&token=u&compare=1", "/?by=week&compare=1"},
      {"/?%74oken=t&by=day", "/?by=day"},  // as the server decodes it
      {"/?tokens=1&token&atoken=2", "/?tokens=1&atoken=2"},
      {"/?a=1&&b=%26&token=t", "/?a=1&b=%26"},
      {"/page", "/page"},
      {"//evil.example/?token=t", "/evil.example/"},
      {"///evil.example/x?token=t&by=day", "/evil.example/x?by=day"},
      {"/\\evil.example/?token=t", "/evil.example/"},
      {"/\t/evil.example/?token=t", "/evil.example/"},
      {"http://evil.example/?token=t", "/http://evil.example/"},
      {"?token=t", "/"},
      {"", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TokenlessTarget(c.target), c.tokenless) << c.target;
  }
}

TEST(NewSecret, GivesThirtyTwoHexDigitsAndNeverTheSameTwice) {
  const std::string first = NewSecret();
  // A hex digit carries 4 bits, so 32 of them hold up to 128 bits.
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two calls in one process must differ, which a generator seeded with a constant on each call
  // would fail.
  EXPECT_NE(NewSecret(), first);
}

}  // namespace
}  // namespace torvalin
