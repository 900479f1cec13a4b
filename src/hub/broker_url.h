// [MQTT] Broker: "mqtt://HOST:PORT", or "mqtts://HOST:PORT" for TLS, the
// port 1883 or 8883 when none is given.
#ifndef TORVALIN_HUB_BROKER_URL_H_
#define TORVALIN_HUB_BROKER_URL_H_

#include <optional>
#include <string>
#include <string_view>

namespace torvalin {

struct BrokerUrl {
  std::string host;  // a name or an address, IPv6 without its brackets
  int port = 1883;
  bool tls = false;
};

// The broker of |text|; nullopt for another scheme, a missing host, a
// path, a user in the URL or a port outside 1 to 65535.
std::optional<BrokerUrl> ParseBrokerUrl(std::string_view text);

// Why |text| is no broker URL, in words that follow the setting's name:
// "names 'TEXT', which is not mqtt://HOST:PORT or mqtts://HOST:PORT".
std::string BrokerUrlProblem(std::string_view text);

}  // namespace torvalin

#endif  // TORVALIN_HUB_BROKER_URL_H_
