#include "loopback/loopback_server.h"
#include "loopback/loopback_client.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

namespace torvalin::loopback {

namespace {

using Clock = std::chrono::steady_clock;

// The few places where Winsock and POSIX sockets differ.
#ifdef _WIN32
using NativeSocket = SOCKET;
using PollEntry = WSAPOLLFD;
constexpr NativeSocket kNoSocket = INVALID_SOCKET;
constexpr int kShutdownSend = SD_SEND;
constexpr int kSendFlags = 0;
using SendLength = int;
int LastSocketError() { return WSAGetLastError(); }
bool WouldBlock(int error) { return error == WSAEWOULDBLOCK; }
bool Interrupted(int error) { return error == WSAEINTR; }
void CloseNative(NativeSocket s) { ::closesocket(s); }
int PollSockets(PollEntry* entries, int count, int timeout_ms) {
  return ::WSAPoll(entries, static_cast<ULONG>(count), timeout_ms);
}
bool MakeNonBlocking(NativeSocket s) {
  u_long on = 1;
  return ::ioctlsocket(s, FIONBIO, &on) == 0;
}
const std::error_category& SocketErrorCategory() {
  return std::system_category();
}

// Winsock is usable between WSAStartup and WSACleanup; Windows counts the
// calls, so each server may hold a session of its own.
class SocketSession {
 public:
  SocketSession() {
    WSADATA data;
    const int error = ::WSAStartup(MAKEWORD(2, 2), &data);
    if (error != 0) {
      throw std::system_error(error, std::system_category(), "WSAStartup");
    }
  }
  ~SocketSession() { ::WSACleanup(); }
  SocketSession(const SocketSession&) = delete;
  SocketSession& operator=(const SocketSession&) = delete;
};
#else
using NativeSocket = int;
using PollEntry = pollfd;
constexpr NativeSocket kNoSocket = -1;
constexpr int kShutdownSend = SHUT_WR;
constexpr int kSendFlags = MSG_NOSIGNAL;
using SendLength = std::size_t;
int LastSocketError() { return errno; }
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
bool Interrupted(int error) { return error == EINTR; }
void CloseNative(NativeSocket s) { ::close(s); }
int PollSockets(PollEntry* entries, int count, int timeout_ms) {
  return ::poll(entries, static_cast<nfds_t>(count), timeout_ms);
}
bool MakeNonBlocking(NativeSocket) { return true; }  // made so at creation
const std::error_category& SocketErrorCategory() {
  return std::generic_category();
}
class SocketSession {};
#endif

// An owned socket, closed when it goes out of scope.
class Socket {
 public:
  Socket() = default;
  explicit Socket(NativeSocket s) : socket_(s) {}
  ~Socket() { Close(); }

  Socket(Socket&& other) noexcept
      : socket_(std::exchange(other.socket_, kNoSocket)) {}
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      Close();
      socket_ = std::exchange(other.socket_, kNoSocket);
    }
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  NativeSocket get() const { return socket_; }
  bool valid() const { return socket_ != kNoSocket; }
  void Close() {
    if (socket_ != kNoSocket) CloseNative(socket_);
    socket_ = kNoSocket;
  }

 private:
  NativeSocket socket_ = kNoSocket;
};

[[noreturn]] void ThrowSocketError(const char* what) {
  throw std::system_error(LastSocketError(), SocketErrorCategory(), what);
}

// A non-blocking socket of |type| that child processes do not inherit.
Socket NewSocket(int type) {
#ifdef _WIN32
  Socket s(
      ::WSASocketW(AF_INET, type, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
#else
  Socket s(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
#endif
  if (!s.valid() || !MakeNonBlocking(s.get())) ThrowSocketError("socket");
  return s;
}

enum class WaitResult { kReady, kTimeout, kStopped };

// Waits for |events| on |fd| until |deadline| (none: Clock::time_point::max)
// or until the stop pipe becomes readable.
WaitResult WaitFor(NativeSocket fd, short events, NativeSocket stop_fd,
                   Clock::time_point deadline) {
  for (;;) {
    int timeout_ms = -1;
    if (deadline != Clock::time_point::max()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now());
      if (left.count() <= 0) return WaitResult::kTimeout;
      // Round up so a sub-millisecond rest does not spin.
      timeout_ms = static_cast<int>(left.count()) + 1;
    }
    PollEntry fds[2] = {{fd, events, 0}, {stop_fd, POLLIN, 0}};
    int n = PollSockets(fds, 2, timeout_ms);
    if (n < 0) {
      if (Interrupted(LastSocketError())) continue;
      return WaitResult::kStopped;
    }
    if (fds[1].revents != 0) return WaitResult::kStopped;
    if (fds[0].revents != 0) return WaitResult::kReady;
  }
}

Clock::time_point DeadlineAfter(std::chrono::milliseconds timeout) {
  return Clock::now() + timeout;
}

}  // namespace

struct LoopbackServer::State {
  SocketSession session;
  Handler handler;
  Socket listener;
  // A datagram socket that the destructor sends one byte to itself on; it
  // is never drained, so every later poll on it wakes at once.
  Socket stop_read;
  sockaddr_in stop_address{};
  std::atomic<bool> stopping{false};
  std::uint16_t port = 0;
  std::thread thread;

  void Serve();
};

namespace {

class ConnectionImpl : public Connection {
 public:
  ConnectionImpl(Socket socket, NativeSocket stop_fd,
                 const std::atomic<bool>& stopping)
      : socket_(std::move(socket)), stop_fd_(stop_fd), stopping_(stopping) {}

  ~ConnectionImpl() override { CloseOrderly(); }

  std::string ReadRequestHead(std::chrono::milliseconds timeout) override {
    std::string bytes;
    const auto deadline = DeadlineAfter(timeout);
    char buffer[4096];
    while (socket_.valid() && bytes.find("\r\n\r\n") == std::string::npos) {
      if (WaitFor(socket_.get(), POLLIN, stop_fd_, deadline) !=
          WaitResult::kReady) {
        break;
      }
      const auto n = ::recv(socket_.get(), buffer, sizeof buffer, 0);
      if (n < 0 && Retry(LastSocketError())) continue;
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  bool Send(std::string_view bytes) override {
    while (!bytes.empty()) {
      if (!socket_.valid() || stopping_.load()) return false;
      // Winsock takes an int length; a part is sent per round.
      const int chunk =
          static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
      const auto n = ::send(socket_.get(), bytes.data(),
                            static_cast<SendLength>(chunk), kSendFlags);
      if (n < 0) {
        const int error = LastSocketError();
        if (Interrupted(error)) continue;
        if (!WouldBlock(error)) return false;
        if (WaitFor(socket_.get(), POLLOUT, stop_fd_,
                    Clock::time_point::max()) != WaitResult::kReady) {
          return false;
        }
        continue;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return !stopping_.load();
  }

  void Reset() override {
    if (!socket_.valid()) return;
    // A zero linger time makes close() send RST instead of FIN.
    linger hard{};
    hard.l_onoff = 1;
    hard.l_linger = 0;
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER,
                 reinterpret_cast<const char*>(&hard), sizeof hard);
    socket_.Close();
  }

  bool WaitForPeerClose(std::chrono::milliseconds timeout) override {
    return DrainUntilClosed(DeadlineAfter(timeout));
  }

  bool Stopping() const override { return stopping_.load(); }

 private:
  // Reads and discards until the peer closes or resets (true), or until
  // |deadline| or stop (false).
  bool DrainUntilClosed(Clock::time_point deadline) {
    char buffer[4096];
    while (socket_.valid()) {
      if (WaitFor(socket_.get(), POLLIN, stop_fd_, deadline) !=
          WaitResult::kReady) {
        return false;
      }
      const auto n = ::recv(socket_.get(), buffer, sizeof buffer, 0);
      if (n < 0 && Retry(LastSocketError())) continue;
      if (n <= 0) return true;
    }
    return true;
  }

  // Sends FIN, then reads until the client has closed its side as well:
  // closing with unread bytes in the receive buffer would make the kernel
  // send RST, which can destroy the answer before the client has read it.
  void CloseOrderly() {
    if (!socket_.valid()) return;
    ::shutdown(socket_.get(), kShutdownSend);
    DrainUntilClosed(DeadlineAfter(std::chrono::seconds(1)));
    socket_.Close();
  }

  static bool Retry(int error) {
    return WouldBlock(error) || Interrupted(error);
  }

  Socket socket_;
  NativeSocket stop_fd_;
  const std::atomic<bool>& stopping_;
};

}  // namespace

void LoopbackServer::State::Serve() {
  while (!stopping.load()) {
    if (WaitFor(listener.get(), POLLIN, stop_read.get(),
                Clock::time_point::max()) != WaitResult::kReady) {
      break;
    }
#ifdef _WIN32
    // An accepted socket inherits the listener's non-blocking mode.
    Socket accepted(::accept(listener.get(), nullptr, nullptr));
#else
    Socket accepted(::accept4(listener.get(), nullptr, nullptr,
                              SOCK_NONBLOCK | SOCK_CLOEXEC));
#endif
    // EINTR, ECONNABORTED, EAGAIN: wait again.
    if (!accepted.valid()) continue;
    ConnectionImpl connection(std::move(accepted), stop_read.get(), stopping);
    try {
      handler(connection);
    } catch (...) {
      // A failing handler loses its connection, not the server.
    }
  }
}

LoopbackServer::LoopbackServer(Handler handler, std::uint16_t port)
    : state_(std::make_unique<State>()) {
  state_->handler = std::move(handler);

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  state_->stop_read = NewSocket(SOCK_DGRAM);
  state_->stop_address = address;
  if (::bind(state_->stop_read.get(),
             reinterpret_cast<const sockaddr*>(&state_->stop_address),
             sizeof state_->stop_address) != 0) {
    ThrowSocketError("bind 127.0.0.1 (stop)");
  }
  socklen_t length = sizeof state_->stop_address;
  if (::getsockname(state_->stop_read.get(),
                    reinterpret_cast<sockaddr*>(&state_->stop_address),
                    &length) != 0) {
    ThrowSocketError("getsockname (stop)");
  }

  state_->listener = NewSocket(SOCK_STREAM);
#ifndef _WIN32
  // Windows would let a second server share the port with this option.
  int reuse = 1;
  ::setsockopt(state_->listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse,
               sizeof reuse);
#endif

  address.sin_port = htons(port);
  if (::bind(state_->listener.get(), reinterpret_cast<sockaddr*>(&address),
             sizeof address) != 0) {
    ThrowSocketError("bind 127.0.0.1");
  }
  if (::listen(state_->listener.get(), 16) != 0) ThrowSocketError("listen");

  length = sizeof address;
  if (::getsockname(state_->listener.get(),
                    reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ThrowSocketError("getsockname");
  }
  state_->port = ntohs(address.sin_port);

  state_->thread = std::thread([state = state_.get()] { state->Serve(); });
}

LoopbackServer::~LoopbackServer() {
  state_->stopping.store(true);
  const char wake = 1;
  // Cannot fail in a way that matters: the socket is ours alone and empty.
  ::sendto(state_->stop_read.get(), &wake, 1, 0,
           reinterpret_cast<const sockaddr*>(&state_->stop_address),
           sizeof state_->stop_address);
  if (state_->thread.joinable()) state_->thread.join();
}

std::uint16_t LoopbackServer::port() const { return state_->port; }

std::string LoopbackServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(state_->port);
}

struct LoopbackClient::State {
  SocketSession session;
  Socket socket;

  // Waits for |events| until |deadline|; false on timeout or failure.
  bool Wait(short events, Clock::time_point deadline) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now());
      if (left.count() <= 0) return false;
      PollEntry entry{socket.get(), events, 0};
      const int n = PollSockets(&entry, 1, static_cast<int>(left.count()) + 1);
      if (n < 0 && Interrupted(LastSocketError())) continue;
      return n > 0;
    }
  }
};

LoopbackClient::LoopbackClient(std::uint16_t port)
    : state_(std::make_unique<State>()) {
  state_->socket = NewSocket(SOCK_STREAM);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(state_->socket.get(),
                reinterpret_cast<const sockaddr*>(&address),
                sizeof address) != 0) {
    const int error = LastSocketError();
#ifdef _WIN32
    const bool pending = error == WSAEWOULDBLOCK;
#else
    const bool pending = error == EINPROGRESS;
#endif
    if (!pending ||
        !state_->Wait(POLLOUT, DeadlineAfter(std::chrono::seconds(10)))) {
      throw std::system_error(error, SocketErrorCategory(), "connect");
    }
  }
}

LoopbackClient::~LoopbackClient() = default;

bool LoopbackClient::Send(std::string_view bytes) {
  const auto deadline = DeadlineAfter(std::chrono::seconds(10));
  while (!bytes.empty()) {
    const int chunk =
        static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
    const auto n = ::send(state_->socket.get(), bytes.data(),
                          static_cast<SendLength>(chunk), kSendFlags);
    if (n < 0) {
      const int error = LastSocketError();
      if (Interrupted(error)) continue;
      if (!WouldBlock(error) || !state_->Wait(POLLOUT, deadline)) return false;
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string LoopbackClient::Read(std::chrono::milliseconds timeout,
                                 bool& closed) {
  closed = false;
  std::string bytes;
  const auto deadline = DeadlineAfter(timeout);
  char buffer[4096];
  while (state_->Wait(POLLIN, deadline)) {
    const auto n = ::recv(state_->socket.get(), buffer, sizeof buffer, 0);
    if (n < 0) {
      const int error = LastSocketError();
      if (WouldBlock(error) || Interrupted(error)) continue;
      closed = true;  // reset
      break;
    }
    if (n == 0) {
      closed = true;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace torvalin::loopback
