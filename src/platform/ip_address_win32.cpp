// The Windows part of ip_address: Winsock's getaddrinfo, which needs
// Winsock started around it, with the system's text of its error.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <memory>

#include "platform/file_system.h"
#include "platform/ip_address.h"
#include "platform/socket_io.h"

namespace torvalin {

namespace {

struct AddressListFree {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

}  // namespace

HostAddresses ResolveHost(const std::string& host) {
  const SocketSession winsock;
  addrinfo hints{};
  // As the listening socket looks its host up.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  HostAddresses result;
  const int error = ::getaddrinfo(host.c_str(), "0", &hints, &found);
  const std::unique_ptr<addrinfo, AddressListFree> list(found);
  if (error != 0) {
    result.problem = SystemErrorText(SystemError(error));
    return result;
  }
  for (const addrinfo* entry = list.get(); entry != nullptr;
       entry = entry->ai_next) {
    IpAddress address;
    if (entry->ai_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
      std::memcpy(address.bytes.data(), &v4->sin_addr, 4);
    } else if (entry->ai_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
      address.v6 = true;
      std::memcpy(address.bytes.data(), &v6->sin6_addr, 16);
    } else {
      continue;
    }
    result.addresses.push_back(address);
  }
  if (result.addresses.empty()) result.problem = "no Internet address";
  return result;
}

}  // namespace torvalin
