/*
 * Reads the hub's address from a URL and judges both it and the name for the statistics.
 * ParseHubUrl cuts the URL into scheme, host, port and path and gives nothing when a piece is
 * wrong; HubAddress::Text puts the pieces together again. The two Problem functions return words
 * for the user, or an empty string when there is nothing to tell; HubUrlProblem asks ParseHubUrl,
 * so both agree on what is an address.
 */
#include "hub/hub_settings.h"

#include <cstddef>

namespace torvalin {

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string HubAddress::Text() const {
  const bool literal_v6 = host.find(':') != std::string::npos;
  return std::string(secure ? "wss://" : "ws://") +
         (literal_v6 ? "[" + host + "]" : host) + ":" + port + target;
}

std::optional<HubAddress> ParseHubUrl(std::string_view url) {
  struct Scheme {
    std::string_view prefix;
    bool secure;
    std::string_view port;
  };
  // The port is the one used when the URL names none. http and https stand for ws and wss, as a
  // WebSocket begins as a web request.
  static constexpr Scheme kSchemes[] = {{"http://", false, "80"},
                                        {"https://", true, "443"},
                                        {"ws://", false, "80"},
                                        {"wss://", true, "443"}};
  HubAddress address;
  std::string_view rest;
  bool known = false;
  for (const Scheme& scheme : kSchemes) {
    if (url.starts_with(scheme.prefix)) {
      rest = url.substr(scheme.prefix.size());
      address.secure = scheme.secure;
      address.port = scheme.port;
      known = true;
      break;
    }
  }
  if (!known) return std::nullopt;
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string path(slash == std::string_view::npos ? "" : rest.substr(slash));
  // A query or fragment has no place in the API's address, nor has a user.
  if (path.find_first_of("?#") != std::string::npos ||
      authority.find('@') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    address.host = std::string(authority.substr(1, close - 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) return std::nullopt;
      port = after.substr(1);
      // "host:" is refused here, since an empty |port| later means that none was written.
      if (port.empty()) return std::nullopt;
    }
  } else {
    // An IPv6 address without brackets fails: "fe80::1" splits into host "fe80" and port ":1",
    // which is no number.
    const std::size_t colon = authority.find(':');
    address.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
  }
  if (address.host.empty()) return std::nullopt;
  for (char c : address.host) {
    // Unsigned, since a plain char may be signed and the bytes of a UTF-8 name would then count as
    // below a blank.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7F) return std::nullopt;
  }
  if (!port.empty()) {
    // Five digits at most keep the sum from overflowing, however long the text.
    if (port.size() > 5) return std::nullopt;
    long value = 0;
    for (char c : port) {
      if (!IsDigit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return std::nullopt;
    address.port = std::string(port);
  }
  while (path.ends_with('/')) path.pop_back();
  // "/ha/" has become "/ha" and gives "/ha/api/websocket"; a path that already ends in it is left
  // alone.
  if (!path.ends_with("/api/websocket")) path += "/api/websocket";
  address.target = path;
  return address;
}

std::string HubUrlProblem(std::string_view url) {
  if (ParseHubUrl(url)) return "";
  return "which is no Home Assistant address: it is http://HOST:PORT, "
         "https://, ws:// or wss://, such as "
         "http://homeassistant.local:8123";
}

std::string HubNameProblem(std::string_view name) {
  if (name.empty()) {
    return "which is empty: the statistics need a name of letters, digits "
           "and _, such as gas";
  }
  for (char c : name) {
    if (!IsNameCharacter(c)) {
      return "which holds more than letters, digits and _, as the hub's "
             "statistic ids do";
    }
  }
  // The hub's statistic ids are lower case, and a "_" stands only between
  // two others.
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      return "which holds a capital letter: the hub's statistic ids are "
             "lower case";
    }
  }
  // front() and back() need a character, which the first check has made sure of.
  if (name.front() == '_' || name.back() == '_' ||
      name.find("__") != std::string_view::npos) {
    return "which starts or ends with _ or holds __, as the hub's statistic "
           "ids do not";
  }
  return "";
}

}  // namespace torvalin
