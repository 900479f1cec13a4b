/*
 * Checks the verdict on whether a host means this machine alone, first with a table of made-up
 * names behind an injected resolver, then through the system's own lookup. The first test compares
 * the flag and the wording of the reason, the second the flag alone.
 */
#include "dashboard/loopback_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace torvalin {
namespace {

// Dereferences the parse result without a check, so the text must be a valid literal; an empty
// optional here would be undefined behaviour.
IpAddress Address(const char* text) { return *ParseIpAddress(text); }

TEST(JudgeLoopback, ANameIsLoopbackOnlyWhenEveryAddressItResolvesToIs) {
  // What each name resolves to here; a literal is never looked up.
  const std::map<std::string, std::vector<IpAddress>> names = {
      {"localhost", {Address("127.0.0.1"), Address("::1")}},
      {"mapped.example", {Address("::ffff:127.0.0.2")}},
      {"127.0.0.1.example", {Address("192.0.2.7")}},
      {"partly.example", {Address("127.0.0.1"), Address("2001:db8::7")}},
  };
  // Holds the map by reference, so names must outlive the resolver. A literal that arrives here is
  // recorded as a failure without ending the test; an unknown name gives no addresses but a
  // problem text, which turns up in the reason for nowhere.example.
  const HostResolver resolve = [&names](const std::string& host) {
    HostAddresses found;
    if (ParseIpAddress(host)) ADD_FAILURE() << "looked up " << host;
    if (const auto name = names.find(host); name != names.end()) {
      found.addresses = name->second;
    } else {
      found.problem = "Name or service not known";
    }
    return found;
  };
  struct Case {
    const char* host;
    bool loopback;
    const char* why_not;
  };
  const Case cases[] = {
      {"127.0.0.1", true, ""},
      {"::1", true, ""},
      {"0.0.0.0", false, ""},
      {"localhost", true, ""},
      {"mapped.example", true, ""},
      {"127.0.0.1.example", false,
       "127.0.0.1.example resolves to 192.0.2.7, which others can reach"},
      {"partly.example", false,
       "partly.example resolves to 2001:db8::7, which others can reach"},
      {"nowhere.example", false,
       "nowhere.example does not resolve here (Name or service not known)"},
  };
  for (const Case& c : cases) {
    const LoopbackVerdict verdict = JudgeLoopback(c.host, resolve);
    EXPECT_EQ(verdict.loopback, c.loopback) << c.host;
    EXPECT_EQ(verdict.why_not, c.why_not) << c.host;
  }
}

TEST(JudgeLoopback, ResolvesThroughTheSystemWithoutTheNetwork) {
  // "localhost" from the hosts file, the numeric forms without any look
  // up; the name of a label longer than 63 characters is refused before
  // any query is sent.
  const std::string too_long_label(64, 'a');
  struct Case {
    std::string host;
    bool loopback;
  };
  const Case cases[] = {
      {"localhost", true},
      {"127.1", true},
      {"10.1", false},
      {"127.0.0.1." + too_long_label + ".example", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeLoopback(c.host).loopback, c.loopback) << c.host;
  }
}

}  // namespace
}  // namespace torvalin
