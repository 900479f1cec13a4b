// What publish needs to reach Home Assistant: its address, turned into
// the WebSocket address of its API, and the name of the statistics, each
// checked in the words publish and settings both use.
#ifndef TORVALIN_HUB_HUB_SETTINGS_H_
#define TORVALIN_HUB_HUB_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>

namespace torvalin {

// The name of the statistics when [HOMEASSISTANT] Name is not set.
inline constexpr std::string_view kDefaultHubName = "gas";

// The environment variable that may hold Home Assistant's token itself.
inline constexpr std::string_view kHubTokenVariable = "TORVALIN_HA_TOKEN";

// Where the hub's WebSocket API answers: ws://HOST:PORT/PATH or wss://.
struct HubAddress {
  bool secure = false;       // wss (from https or wss)
  std::string host;          // a name or a literal address, without brackets
  std::string port;          // "8123"; the scheme's default when not given
  std::string target;        // "/api/websocket", after any path of the URL
  std::string Text() const;  // "ws://HOST:PORT/api/websocket"
};

// The WebSocket address of the hub at |url| (http://, https://, ws:// or
// wss://, a host, an optional port and path): its path with
// "/api/websocket" appended, unless it ends so already. None when |url|
// is not of that form.
std::optional<HubAddress> ParseHubUrl(std::string_view url);

// Why |url| is no hub address, in words that follow "... names 'URL'":
// empty when ParseHubUrl takes it.
std::string HubUrlProblem(std::string_view url);

// Why |name| cannot name the statistics (lower-case letters, digits and
// "_" between them, as the hub's statistic ids allow): empty when it can.
std::string HubNameProblem(std::string_view name);

}  // namespace torvalin

#endif  // TORVALIN_HUB_HUB_SETTINGS_H_
