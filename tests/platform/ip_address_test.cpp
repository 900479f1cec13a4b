/*
 * Checks how IP addresses are written and what a host lookup gives back. Each text is parsed first
 * and written again afterwards, so a wrong result can come from either step. Lookups are judged by
 * the addresses returned or by the problem text given in their place.
 */
#include "platform/ip_address.h"

#include <gtest/gtest.h>

#include <string>

namespace torvalin {
namespace {

TEST(IpAddressText, WritesTheAddressInItsShortestForm) {
  struct Case {
    const char* text;
    const char* written;
  };
  // Of two equally long runs of zeros the first becomes ::, a longer run wins over an earlier one,
  // and a single zero stays 0.
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"10.200.3.40", "10.200.3.40"},
      {"::1", "::1"},
      {"::", "::"},
      {"0:0:0:0:0:0:0:1", "::1"},
      {"2001:DB8:0:0:1:0:0:7", "2001:db8::1:0:0:7"},
      {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
      {"1::", "1::"},
      {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
      {"1:0:2:3:4:5:6:7", "1:0:2:3:4:5:6:7"},
      {"::ffff:127.0.0.1", "::ffff:7f00:1"},
  };
  for (const Case& c : cases) {
    const auto address = ParseIpAddress(c.text);
    ASSERT_TRUE(address) << c.text;
    EXPECT_EQ(IpAddressText(*address), c.written) << c.text;
  }
}

TEST(ResolveHost, GivesEveryAddressOrWhyThereIsNone) {
  const HostAddresses localhost = ResolveHost("localhost");
  ASSERT_FALSE(localhost.addresses.empty()) << localhost.problem;
  for (const IpAddress& address : localhost.addresses) {
    EXPECT_TRUE(IsLoopbackAddress(address)) << IpAddressText(address);
  }
  // The last number fills the remaining three bytes, so 10.1 means 10.0.0.1.
  const HostAddresses numeric = ResolveHost("10.1");
  ASSERT_EQ(numeric.addresses.size(), 1u) << numeric.problem;
  EXPECT_EQ(IpAddressText(numeric.addresses[0]), "10.0.0.1");
  // A label longer than 63 characters: refused before any query is sent.
  const HostAddresses none =
      ResolveHost("x." + std::string(64, 'a') + ".example");
  EXPECT_TRUE(none.addresses.empty());
  EXPECT_FALSE(none.problem.empty());
}

}  // namespace
}  // namespace torvalin
