#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>

#include "platform/socket_io.h"

namespace torvalin {

namespace {

int ChunkSize(std::size_t size) {
  return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

}  // namespace

SocketWait WaitForSocket(NativeSocket socket, bool for_writing,
                         std::chrono::milliseconds timeout) {
  WSAPOLLFD entry{};
  entry.fd = static_cast<SOCKET>(socket);
  entry.events = for_writing ? POLLWRNORM : POLLRDNORM;
  const int result = ::WSAPoll(&entry, 1, static_cast<INT>(timeout.count()));
  if (result == SOCKET_ERROR) return SocketWait::kFailed;
  if (result == 0) return SocketWait::kTimedOut;
  if (for_writing && (entry.revents & (POLLERR | POLLHUP)) != 0) {
    return SocketWait::kFailed;
  }
  return SocketWait::kReady;
}

long long ReceiveSome(NativeSocket socket, char* buffer, std::size_t size) {
  const int result =
      ::recv(static_cast<SOCKET>(socket), buffer, ChunkSize(size), 0);
  return result == SOCKET_ERROR ? -1 : result;
}

long long SendSome(NativeSocket socket, const char* bytes, std::size_t size) {
  const int result =
      ::send(static_cast<SOCKET>(socket), bytes, ChunkSize(size), 0);
  return result == SOCKET_ERROR ? -1 : result;
}

bool SocketAddress(NativeSocket socket, bool local, std::string& address,
                   int& port) {
  sockaddr_storage storage{};
  int length = sizeof(storage);
  auto* any = reinterpret_cast<sockaddr*>(&storage);
  const int result =
      local ? ::getsockname(static_cast<SOCKET>(socket), any, &length)
            : ::getpeername(static_cast<SOCKET>(socket), any, &length);
  if (result != 0) return false;
  char text[INET6_ADDRSTRLEN] = {};
  if (storage.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text)) == nullptr) {
      return false;
    }
    port = ntohs(v4->sin_port);
  } else if (storage.ss_family == AF_INET6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text)) == nullptr) {
      return false;
    }
    port = ntohs(v6->sin6_port);
  } else {
    return false;
  }
  address = text;
  return true;
}

void SetListenBacklog(NativeSocket socket, int backlog) {
  ::listen(static_cast<SOCKET>(socket), backlog);
}

void SendWithoutDelay(NativeSocket socket) {
  int on = 1;
  ::setsockopt(static_cast<SOCKET>(socket), IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<const char*>(&on), sizeof(on));
}

void CloseSocket(NativeSocket socket) {
  ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
  ::closesocket(static_cast<SOCKET>(socket));
}

}  // namespace torvalin
