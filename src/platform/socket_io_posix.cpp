/*
 * Wraps BSD sockets in free functions that hand out plain descriptors, which the caller owns and
 * ends with CloseSocket or ResetSocket. Listening, accepting and connecting out each return a
 * non-blocking, close-on-exec socket, so ReceiveSome and SendSome answer kWouldBlock instead of
 * waiting, and the waiting is done in PollSockets. A wake socket placed among the polled entries
 * lets SendWake end such a wait early. The error helpers read errno and so must run before another
 * call can change it.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/socket_io.h"

namespace torvalin {

namespace {

// Adds O_NONBLOCK to the status flags already set. The close-on-exec flag matters for the sockets
// from accept() and ConnectTo, which are made without SOCK_CLOEXEC.
void MakeNonBlocking(int socket) {
  ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
  ::fcntl(socket, F_SETFD, FD_CLOEXEC);
}

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

std::error_code LastError() { return {errno, std::generic_category()}; }

// What getaddrinfo's own error number means, as near as errno has it.
std::error_code LookupError(int error) {
  // The other EAI_ numbers are not errno values and would name unrelated errors in
  // generic_category; only EAI_SYSTEM leaves its reason in errno.
  return error == EAI_SYSTEM
             ? LastError()
             : std::make_error_code(std::errc::address_not_available);
}

}  // namespace

SocketSession::SocketSession() = default;
SocketSession::~SocketSession() = default;

NativeSocket ListenOn(const std::string& host, int port, int backlog,
                      ListenOutcome& outcome) {
  std::error_code cause;
  return ListenOn(host, port, backlog, outcome, cause);
}

NativeSocket ListenOn(const std::string& host, int port, int backlog,
                      ListenOutcome& outcome, std::error_code& cause) {
  outcome = ListenOutcome::kFailed;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int error =
          ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
      error != 0) {
    cause = LookupError(error);
    return kNoSocket;
  }
  // Addresses are tried in the resolver's order until one listens. A failed one leaves its error
  // in |cause| even when a later one succeeds, so success is told by the return value and
  // |outcome|, not by |cause|.
  int listener = -1;
  for (addrinfo* at = found; at != nullptr && listener < 0; at = at->ai_next) {
    const int socket = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC,
                                at->ai_protocol);
    if (socket < 0) {
      cause = LastError();
      continue;
    }
    // A port left in TIME_WAIT by the last run may be taken again; the
    // port is never shared with a listening socket (no SO_REUSEPORT).
    int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (::bind(socket, at->ai_addr, at->ai_addrlen) == 0 &&
        ::listen(socket, backlog) == 0) {
      listener = socket;
      outcome = ListenOutcome::kListening;
    } else {
      // errno is read here and in the next line before close(), which may change it. A kInUse
      // stays when a later address fails for another reason and gives way to kListening when one
      // succeeds.
      cause = LastError();
      if (errno == EADDRINUSE) outcome = ListenOutcome::kInUse;
      ::close(socket);
    }
  }
  ::freeaddrinfo(found);
  if (listener < 0) return kNoSocket;
  MakeNonBlocking(listener);
  return listener;
}

NativeSocket AcceptConnection(NativeSocket listener) {
  int socket = -1;
  do {
    socket = ::accept(listener, nullptr, nullptr);
  } while (socket < 0 && errno == EINTR);
  // An empty queue (EAGAIN on the non-blocking listener) and a real failure both come back as
  // kNoSocket.
  if (socket < 0) return kNoSocket;
  MakeNonBlocking(socket);
  // An answer written as head and body would otherwise wait for the
  // peer's delayed acknowledgement.
  int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  return socket;
}

NativeSocket ConnectTo(const std::string& address, int port,
                       std::chrono::milliseconds timeout,
                       std::error_code& cause) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Only numeric addresses are taken, so no DNS query can hold the call up beyond |timeout|.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int error =
          ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
      error != 0) {
    cause = LookupError(error);
    return kNoSocket;
  }
  const int socket =
      ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  if (socket < 0) {
    cause = LastError();
    ::freeaddrinfo(found);
    return kNoSocket;
  }
  // Set before connect(), which would otherwise block for as long as the system's own connect
  // timeout, whatever |timeout| says.
  MakeNonBlocking(socket);
  int result = 0;
  do {
    result = ::connect(socket, found->ai_addr, found->ai_addrlen);
  } while (result != 0 && errno == EINTR);
  ::freeaddrinfo(found);
  if (result != 0 && errno != EINPROGRESS) {
    cause = LastError();
    ::close(socket);
    return kNoSocket;
  }
  if (result != 0) {
    // Connecting goes on; the socket becomes writable when it has ended.
    PollEntry entry{socket, false, true};
    if (!PollSockets(&entry, 1, timeout) || !entry.writable) {
      cause = std::make_error_code(std::errc::timed_out);
      ::close(socket);
      return kNoSocket;
    }
    // Writable only means the attempt has ended. A refused connection, for example, polls as
    // POLLERR, which PollSockets reports as writable, and SO_ERROR then holds ECONNREFUSED; zero
    // means connected.
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
        error != 0) {
      cause =
          std::error_code(error != 0 ? error : errno, std::generic_category());
      ::close(socket);
      return kNoSocket;
    }
  }
  return socket;
}

// A UDP socket connected to itself: bind() with port 0 lets the kernel pick a port, getsockname()
// learns which, and connect() to that address makes each send() arrive on the same socket and
// keeps out datagrams from other senders.
NativeSocket OpenWakeSocket() {
  const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return kNoSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  auto* any = reinterpret_cast<sockaddr*>(&address);
  if (::bind(socket, any, sizeof(address)) != 0 ||
      ::getsockname(socket, any, &length) != 0 ||
      ::connect(socket, any, length) != 0) {
    ::close(socket);
    return kNoSocket;
  }
  MakeNonBlocking(socket);
  return socket;
}

void SendWake(NativeSocket wake) {
  const char byte = 1;
  // A full queue wakes the loop all the same.
  [[maybe_unused]] const ssize_t sent = ::send(wake, &byte, 1, MSG_NOSIGNAL);
}

// Takes out all queued wakes, one datagram a turn, so that many SendWake calls cost one pass. The
// loop ends because the socket is non-blocking; on a blocking one the last recv() would hang.
void DrainWake(NativeSocket wake) {
  char bytes[256];
  while (::recv(wake, bytes, sizeof(bytes), 0) > 0) {
  }
}

// On a timeout or an interrupting signal the result is true with no entry ready; on other errors
// it is false and the entries keep their old values. A negative |timeout| waits without limit.
bool PollSockets(PollEntry* entries, std::size_t count,
                 std::chrono::milliseconds timeout) {
  std::vector<pollfd> polled(count);
  for (std::size_t i = 0; i < count; ++i) {
    polled[i].fd = entries[i].socket;
    polled[i].events =
        static_cast<short>((entries[i].want_read ? POLLIN : 0) |
                           (entries[i].want_write ? POLLOUT : 0));
  }
  const int result =
      ::poll(polled.data(), polled.size(), static_cast<int>(timeout.count()));
  if (result < 0 && errno != EINTR) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const short got = result > 0 ? polled[i].revents : 0;
    // poll() reports these three unasked. Marking the entry ready both ways makes the caller's
    // next read or write meet the error, whichever it was waiting for.
    const bool failed = (got & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    entries[i].readable = (got & POLLIN) != 0 || failed;
    entries[i].writable = (got & POLLOUT) != 0 || failed;
  }
  return true;
}

// Gives the bytes read, 0 when the peer has ended its sending, kWouldBlock when nothing is there
// yet, or -1 with the reason in errno.
long long ReceiveSome(NativeSocket socket, char* buffer, std::size_t size) {
  ssize_t result = 0;
  do {
    result = ::recv(socket, buffer, size, 0);
  } while (result < 0 && errno == EINTR);
  if (result < 0 && WouldBlock()) return kWouldBlock;
  return result;
}

// May take fewer bytes than |size|; the caller sends the rest later. MSG_NOSIGNAL turns a write to
// a closed connection into EPIPE instead of a SIGPIPE that would end the process.
long long SendSome(NativeSocket socket, const char* bytes, std::size_t size) {
  ssize_t result = 0;
  do {
    result = ::send(socket, bytes, size, MSG_NOSIGNAL);
  } while (result < 0 && errno == EINTR);
  if (result < 0 && WouldBlock()) return kWouldBlock;
  return result;
}

// |address| and |port| are written only on success. The port is stored in network order: 8080 is
// the bytes 1F 90, which a little-endian machine reads as 36895 until ntohs() swaps them.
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

// The peer reads end of stream after the data already queued, while this side can still receive.
void ShutdownSending(NativeSocket socket) { ::shutdown(socket, SHUT_WR); }

void CloseSocket(NativeSocket socket) {
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

void ResetSocket(NativeSocket socket) {
  // A zero linger time makes close() send RST instead of FIN.
  linger hard{};
  hard.l_onoff = 1;
  hard.l_linger = 0;
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
  ::close(socket);
}

}  // namespace torvalin
