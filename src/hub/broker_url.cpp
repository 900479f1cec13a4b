// The broker URL's two schemes, its host and its port.
#include "hub/broker_url.h"

#include <charconv>

namespace torvalin {

std::optional<BrokerUrl> ParseBrokerUrl(std::string_view text) {
  BrokerUrl url;
  std::string_view rest;
  if (text.starts_with("mqtt://")) {
    rest = text.substr(7);
  } else if (text.starts_with("mqtts://")) {
    rest = text.substr(8);
    url.tls = true;
    url.port = 8883;
  } else {
    return std::nullopt;
  }
  // A trailing "/" is how many write a URL; a path is no broker's.
  if (rest.ends_with('/')) rest.remove_suffix(1);
  // The one trailing slash is gone by now, so a slash found here begins a path, and an @ ends a
  // user.
  if (rest.find_first_of("/@?# ") != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view port_text;
  bool has_port = false;
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    url.host = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      has_port = true;
      port_text = rest.substr(1);
    }
  } else {
    const std::size_t colon = rest.rfind(':');
    if (colon != std::string_view::npos) {
      if (rest.find(':') != colon) return std::nullopt;  // IPv6 needs [ ]
      has_port = true;
      port_text = rest.substr(colon + 1);
      rest = rest.substr(0, colon);
    }
    url.host = std::string(rest);
  }
  if (url.host.empty()) return std::nullopt;
  if (has_port) {
    int port = 0;
    const auto [end, error] = std::from_chars(
        port_text.data(), port_text.data() + port_text.size(), port);
    // from_chars stops at the first character that is no digit: "1883x" reads as 1883, and only
    // |end| tells of the x.
    if (error != std::errc() || end != port_text.data() + port_text.size() ||
        port < 1 || port > 65535) {
      return std::nullopt;
    }
    url.port = port;
  }
  return url;
}

std::string BrokerUrlProblem(std::string_view text) {
  return "names '" + std::string(text) +
         "', which is not mqtt://HOST:PORT or mqtts://HOST:PORT";
}

}  // namespace torvalin
