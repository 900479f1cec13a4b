/*
 * Tests how the hub's settings are checked: its URL, and the name that goes into its statistic
 * ids. Both tests walk a table and trace each row, so a failure names its input. ParseHubUrl gives
 * an address or nothing, and HubUrlProblem must agree with it, being empty exactly when there is
 * an address. HubNameProblem is likewise empty for a name that is taken.
 */
#include "hub/hub_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace torvalin {
namespace {

TEST(ParseHubUrl, TurnsTheHubsAddressIntoItsWebSocketApi) {
  struct Case {
    const char* url;
    const char* address;  // nullptr: refused
  };
  // The scheme picks ws or wss and, when no port is written, 80 or 443. A path is kept in front of
  // /api/websocket, so /home/ gives /home/api/websocket, but one that is already /api/websocket is
  // not doubled.
  const Case cases[] = {
      {"http://homeassistant.local:8123",
       "ws://homeassistant.local:8123/api/websocket"},
      {"https://ha.example.org", "wss://ha.example.org:443/api/websocket"},
      {"http://10.0.0.5", "ws://10.0.0.5:80/api/websocket"},
      {"ws://127.0.0.1:8123/api/websocket",
       "ws://127.0.0.1:8123/api/websocket"},
      {"wss://[::1]:8443/", "wss://[::1]:8443/api/websocket"},
      {"https://proxy.example.org/home/",
       "wss://proxy.example.org:443/home/api/websocket"},
      {"ftp://homeassistant.local", nullptr},
      {"homeassistant.local:8123", nullptr},
      {"http://", nullptr},
      {"http://host:", nullptr},
      {"http://host:99999", nullptr},
      {"http://host:8x", nullptr},
      {"http://user@host", nullptr},
      {"http://host/?token=1", nullptr},
      {"http://[::1", nullptr},
      {"http://ho st", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto address = ParseHubUrl(c.url);
    if (c.address == nullptr) {
      EXPECT_FALSE(address.has_value());
      EXPECT_NE(HubUrlProblem(c.url), "");
    } else {
      ASSERT_TRUE(address.has_value());
      EXPECT_EQ(address->Text(), c.address);
      EXPECT_EQ(HubUrlProblem(c.url), "");
    }
  }
}

// As the hub's statistic ids: lower case, a "_" only between others.
TEST(HubNameProblem, TakesWhatTheHubsStatisticIdsTake) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"gas", true},        {"gas_2", true},  {"house_1_gas", true},
      {"", false},          {"Gas", false},   {"gas-meter", false},
      {"gas meter", false}, {"gas:x", false}, {"g\xc3\xa4s", false},
      {"_gas", false},      {"gas_", false},  {"gas__2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HubNameProblem(c.name).empty(), c.taken);
  }
}

}  // namespace
}  // namespace torvalin
