// Internet addresses as the server listens on them: a literal address
// read from its text, a name looked up as the listening socket's bind
// looks it up, and whether only this machine can reach an address.
#ifndef TORVALIN_PLATFORM_IP_ADDRESS_H_
#define TORVALIN_PLATFORM_IP_ADDRESS_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvalin {

struct IpAddress {
  bool v6 = false;
  // In network order; an IPv4 address takes the first four.
  std::array<unsigned char, 16> bytes = {};
};

// The address |text| is literally: four decimal numbers of 0 to 255
// separated by dots ("127.0.0.1", no leading zero, which some readers
// take as octal), or IPv6 text ("::1", "::ffff:127.0.0.1", without
// brackets or a zone); nullopt for anything else, a name included, and
// for the shorter numeric forms ("127.1") that only some systems read.
std::optional<IpAddress> ParseIpAddress(std::string_view text);

// "127.0.0.1", "::1": the address as text, its longest run of zero groups
// of IPv6 shortened to "::".
std::string IpAddressText(const IpAddress& address);

// True when only this machine can reach |address|: 127.0.0.0/8, ::1 and
// IPv4's loopback addresses mapped into IPv6 (::ffff:127.x.x.x).
bool IsLoopbackAddress(const IpAddress& address);

// What looking up a name found.
struct HostAddresses {
  std::vector<IpAddress> addresses;  // every one, in the system's order
  std::string problem;               // the system's text when none was found
};

// Every address |host| stands for, as the system resolves a host to
// listen on (getaddrinfo, IPv4 and IPv6): the hosts file, a numeric form
// or the name service.
HostAddresses ResolveHost(const std::string& host);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_IP_ADDRESS_H_
