// The broker URL's schemes, hosts and ports, and what is refused.
#include "hub/broker_url.h"

#include <gtest/gtest.h>

namespace torvalin {
namespace {

TEST(BrokerUrlTest, ReadsTheHostPortAndScheme) {
  struct Case {
    const char* name;
    const char* text;
    const char* host;
    int port;
    bool tls;
  };
  const Case cases[] = {
      {"plain MQTT with its port", "mqtt://hub.local:1884", "hub.local", 1884,
       false},
      {"plain MQTT takes 1883 without a port", "mqtt://hub.local", "hub.local",
       1883, false},
      {"TLS takes 8883 without a port", "mqtts://hub.local", "hub.local", 8883,
       true},
      {"TLS with its port", "mqtts://10.0.0.2:18883", "10.0.0.2", 18883, true},
      {"an IPv6 address in brackets", "mqtt://[::1]:1999", "::1", 1999, false},
      {"a trailing slash as many write it", "mqtt://hub:1883/", "hub", 1883,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<BrokerUrl> url = ParseBrokerUrl(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->tls, c.tls);
  }
}

TEST(BrokerUrlTest, RefusesWhatIsNoBroker) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"another scheme", "http://hub:1883"},
      {"no scheme", "hub:1883"},
      {"no host", "mqtt://:1883"},
      {"a port of 0", "mqtt://hub:0"},
      {"a port beyond 65535", "mqtt://hub:65536"},
      {"an empty port", "mqtt://hub:"},
      {"a port that is no number", "mqtt://hub:18x3"},
      {"a path", "mqtt://hub:1883/topic"},
      {"a user in the URL, where the password would show",
       "mqtt://me:secret@hub:1883"},
      {"IPv6 without brackets", "mqtt://::1:1883"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParseBrokerUrl(c.text));
  }
  EXPECT_EQ(BrokerUrlProblem("http://hub"),
            "names 'http://hub', which is not mqtt://HOST:PORT or "
            "mqtts://HOST:PORT");
}

}  // namespace
}  // namespace torvalin
