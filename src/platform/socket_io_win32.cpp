/*
 * Gives the Winsock form of the program's socket functions: listening, accepting, connecting out,
 * polling, waking and closing. Winsock must be started before any of them is called, so a
 * SocketSession has to live as long as sockets are in use. The sockets handed out are
 * non-blocking; ReceiveSome and SendSome answer kWouldBlock when they cannot go on, and
 * PollSockets does the waiting. Errors come from WSAGetLastError(), not errno, and are carried in
 * system_category. SOCKET and NativeSocket are converted at the edge of each function, with
 * INVALID_SOCKET turned into kNoSocket.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/socket_io.h"

namespace torvalin {

namespace {

// Winsock takes lengths as int. A size of 3,000,000,000 becomes 2,147,483,647 instead of a
// negative number; the caller sees a short count and goes on from there.
int ChunkSize(std::size_t size) {
  return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

void MakeNonBlocking(SOCKET socket) {
  u_long on = 1;
  ::ioctlsocket(socket, FIONBIO, &on);
}

// Holds only right after the failing call, since a later Winsock call can replace the thread's
// last error.
bool WouldBlock() { return ::WSAGetLastError() == WSAEWOULDBLOCK; }

std::error_code LastError() {
  return {::WSAGetLastError(), std::system_category()};
}

}  // namespace

// Asks for Winsock 2.2. Startups are counted by Windows, so several sessions may overlap, and
// Winsock stays up until the last one is cleaned up.
SocketSession::SocketSession() {
  WSADATA data;
  started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

SocketSession::~SocketSession() {
  // A failed WSAStartup must not be paired with WSACleanup, which would take away a count that
  // belongs to another session.
  if (started_) ::WSACleanup();
}

NativeSocket ListenOn(const std::string& host, int port, int backlog,
                      ListenOutcome& outcome) {
  // For callers that need only |outcome|; the detailed error is dropped.
  std::error_code cause;
  return ListenOn(host, port, backlog, outcome, cause);
}

NativeSocket ListenOn(const std::string& host, int port, int backlog,
                      ListenOutcome& outcome, std::error_code& cause) {
  // Stands for every early exit: a failed lookup, or no address for which a socket can be made.
  outcome = ListenOutcome::kFailed;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // Winsock's getaddrinfo gives a Winsock error number.
  if (const int error =
          ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
      error != 0) {
    cause = std::error_code(error, std::system_category());
    return kNoSocket;
  }
  // The first address that both binds and listens wins, and the loop stops there. |cause| may
  // still hold the error of an earlier address, so it means something only when kNoSocket is
  // returned.
  SOCKET listener = INVALID_SOCKET;
  for (addrinfo* at = found; at != nullptr && listener == INVALID_SOCKET;
       at = at->ai_next) {
    // The no-inherit flag is given at creation, so there is no moment in which a child process
    // started by another thread could inherit the handle and keep the port busy.
    const SOCKET socket =
        ::WSASocketW(at->ai_family, at->ai_socktype, at->ai_protocol, nullptr,
                     0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) {
      cause = LastError();
      continue;
    }
    // The port is this socket's alone; SO_REUSEADDR would let another
    // program take it over.
    BOOL on = TRUE;
    ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&on), sizeof(on));
    if (::bind(socket, at->ai_addr, static_cast<int>(at->ai_addrlen)) == 0 &&
        ::listen(socket, backlog) == 0) {
      listener = socket;
      outcome = ListenOutcome::kListening;
    } else {
      // Saved first because closesocket() may replace the last error.
      const int error = ::WSAGetLastError();
      cause = std::error_code(error, std::system_category());
      // Winsock can answer WSAEACCES instead of WSAEADDRINUSE when another socket holds the port
      // with exclusive use, so both count as in use.
      if (error == WSAEADDRINUSE || error == WSAEACCES) {
        outcome = ListenOutcome::kInUse;
      }
      ::closesocket(socket);
    }
  }
  ::freeaddrinfo(found);
  if (listener == INVALID_SOCKET) return kNoSocket;
  MakeNonBlocking(listener);
  return static_cast<NativeSocket>(listener);
}

NativeSocket AcceptConnection(NativeSocket listener) {
  const SOCKET socket =
      ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  // Nothing waiting to be accepted and a real failure look the same to the caller.
  if (socket == INVALID_SOCKET) return kNoSocket;
  MakeNonBlocking(socket);
  // An answer written as head and body would otherwise wait for the
  // peer's delayed acknowledgement.
  BOOL on = TRUE;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<const char*>(&on), sizeof(on));
  return static_cast<NativeSocket>(socket);
}

NativeSocket ConnectTo(const std::string& address, int port,
                       std::chrono::milliseconds timeout,
                       std::error_code& cause) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Numeric address and port only: a host name fails here at once instead of starting a lookup
  // that |timeout| could not bound.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int error =
          ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
      error != 0) {
    cause = std::error_code(error, std::system_category());
    return kNoSocket;
  }
  const SOCKET socket =
      ::WSASocketW(found->ai_family, found->ai_socktype, found->ai_protocol,
                   nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) {
    cause = LastError();
    ::freeaddrinfo(found);
    return kNoSocket;
  }
  // Must come before connect(), so that the wait takes place in PollSockets under |timeout|.
  MakeNonBlocking(socket);
  const int result =
      ::connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen));
  ::freeaddrinfo(found);
  // Winsock reports a non-blocking connect under way as WSAEWOULDBLOCK, where POSIX has
  // EINPROGRESS.
  if (result != 0 && ::WSAGetLastError() != WSAEWOULDBLOCK) {
    cause = LastError();
    ::closesocket(socket);
    return kNoSocket;
  }
  if (result != 0) {
    // Connecting goes on; the socket becomes writable when it has ended,
    // or reports an error when it failed.
    PollEntry entry{static_cast<NativeSocket>(socket), false, true};
    if (!PollSockets(&entry, 1, timeout) || !entry.writable) {
      cause = std::make_error_code(std::errc::timed_out);
      ::closesocket(socket);
      return kNoSocket;
    }
    // PollSockets also marks a failed socket writable, so SO_ERROR decides: zero is a connection
    // made, anything else is the reason it failed.
    int error = 0;
    int length = sizeof(error);
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR,
                     reinterpret_cast<char*>(&error), &length) != 0 ||
        error != 0) {
      cause = std::error_code(error != 0 ? error : ::WSAGetLastError(),
                              std::system_category());
      ::closesocket(socket);
      return kNoSocket;
    }
  }
  return static_cast<NativeSocket>(socket);
}

// The socket is bound to a loopback port the system picks, then connected to that same address, so
// what SendWake sends arrives on the socket itself and makes it readable in PollSockets.
NativeSocket OpenWakeSocket() {
  const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (socket == INVALID_SOCKET) return kNoSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  auto* any = reinterpret_cast<sockaddr*>(&address);
  if (::bind(socket, any, sizeof(address)) != 0 ||
      ::getsockname(socket, any, &length) != 0 ||
      ::connect(socket, any, length) != 0) {
    ::closesocket(socket);
    return kNoSocket;
  }
  MakeNonBlocking(socket);
  return static_cast<NativeSocket>(socket);
}

void SendWake(NativeSocket wake) {
  const char byte = 1;
  // A full queue wakes the loop all the same.
  ::send(static_cast<SOCKET>(wake), &byte, 1, 0);
}

// Empties the queue so that the next poll does not report old wakes. It relies on the socket being
// non-blocking: recv() fails once nothing is left, and that ends the loop.
void DrainWake(NativeSocket wake) {
  char bytes[256];
  while (::recv(static_cast<SOCKET>(wake), bytes, sizeof(bytes), 0) > 0) {
  }
}

// Returns true on a timeout too, with every entry neither readable nor writable. When WSAPoll
// fails, the entries are left as they were.
bool PollSockets(PollEntry* entries, std::size_t count,
                 std::chrono::milliseconds timeout) {
  std::vector<WSAPOLLFD> polled(count);
  for (std::size_t i = 0; i < count; ++i) {
    polled[i].fd = static_cast<SOCKET>(entries[i].socket);
    polled[i].events =
        static_cast<SHORT>((entries[i].want_read ? POLLRDNORM : 0) |
                           (entries[i].want_write ? POLLWRNORM : 0));
  }
  const int result = ::WSAPoll(polled.data(), static_cast<ULONG>(count),
                               static_cast<INT>(timeout.count()));
  if (result == SOCKET_ERROR) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const SHORT got = result > 0 ? polled[i].revents : 0;
    // Errors and hang-ups are reported without being asked for; they count as ready both ways so
    // that the caller's next call on the socket finds out.
    const bool failed = (got & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    entries[i].readable = (got & POLLRDNORM) != 0 || failed;
    entries[i].writable = (got & POLLWRNORM) != 0 || failed;
  }
  return true;
}

// A result of 0 is the peer's orderly end of sending, distinct from kWouldBlock (try again after
// polling) and -1 (failed).
long long ReceiveSome(NativeSocket socket, char* buffer, std::size_t size) {
  const int result =
      ::recv(static_cast<SOCKET>(socket), buffer, ChunkSize(size), 0);
  if (result == SOCKET_ERROR) return WouldBlock() ? kWouldBlock : -1;
  return result;
}

// The count returned can be below |size|, through a full send buffer or through ChunkSize, and the
// caller must go on from there.
long long SendSome(NativeSocket socket, const char* bytes, std::size_t size) {
  const int result =
      ::send(static_cast<SOCKET>(socket), bytes, ChunkSize(size), 0);
  if (result == SOCKET_ERROR) return WouldBlock() ? kWouldBlock : -1;
  return result;
}

// |local| chooses this end of the connection or the peer's. The outputs are touched only when the
// result is true; a family other than IPv4 or IPv6 gives false.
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

// Ends only the sending half: queued data still goes out, and receiving goes on.
void ShutdownSending(NativeSocket socket) {
  ::shutdown(static_cast<SOCKET>(socket), SD_SEND);
}

// Shuts both directions down before giving up the handle; |socket| must not be used afterwards, as
// Windows may reuse its value.
void CloseSocket(NativeSocket socket) {
  ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
  ::closesocket(static_cast<SOCKET>(socket));
}

// Drops data not yet sent, unlike CloseSocket.
void ResetSocket(NativeSocket socket) {
  // A zero linger time makes closesocket() send RST instead of FIN.
  linger hard{};
  hard.l_onoff = 1;
  hard.l_linger = 0;
  ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_LINGER,
               reinterpret_cast<const char*>(&hard), sizeof(hard));
  ::closesocket(static_cast<SOCKET>(socket));
}

}  // namespace torvalin
