#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/socket_io.h"

namespace torvalin {

SocketWait WaitForSocket(NativeSocket socket, bool for_writing,
                         std::chrono::milliseconds timeout) {
  pollfd entry{};
  entry.fd = socket;
  entry.events = for_writing ? POLLOUT : POLLIN;
  int result = 0;
  do {
    result = ::poll(&entry, 1, static_cast<int>(timeout.count()));
  } while (result < 0 && errno == EINTR);
  if (result < 0) return SocketWait::kFailed;
  if (result == 0) return SocketWait::kTimedOut;
  if (for_writing && (entry.revents & (POLLERR | POLLHUP)) != 0) {
    return SocketWait::kFailed;
  }
  return SocketWait::kReady;
}

long long ReceiveSome(NativeSocket socket, char* buffer, std::size_t size) {
  ssize_t result = 0;
  do {
    result = ::recv(socket, buffer, size, 0);
  } while (result < 0 && errno == EINTR);
  return result;
}

long long SendSome(NativeSocket socket, const char* bytes, std::size_t size) {
  ssize_t result = 0;
  do {
    result = ::send(socket, bytes, size, MSG_NOSIGNAL);
  } while (result < 0 && errno == EINTR);
  return result;
}

bool SocketAddress(NativeSocket socket, bool local, std::string& address,
                   int& port) {
  sockaddr_storage storage{};
  socklen_t length = sizeof(storage);
  auto* any = reinterpret_cast<sockaddr*>(&storage);
  const int result = local ? ::getsockname(socket, any, &length)
                           : ::getpeername(socket, any, &length);
  if (result != 0) return false;
  char text[INET6_ADDRSTRLEN] = {};
  if (storage.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage);
    if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text)) == nullptr) {
      return false;
    }
    port = ntohs(v4->sin_port);
  } else if (storage.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&storage);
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
  ::listen(socket, backlog);
}

void SendWithoutDelay(NativeSocket socket) {
  int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<const char*>(&on), sizeof(on));
}

void CloseSocket(NativeSocket socket) {
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

}  // namespace torvalin
