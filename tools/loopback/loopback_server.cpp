#include "loopback/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

namespace torvalin::loopback {

namespace {

using Clock = std::chrono::steady_clock;

// An owned file descriptor, closed when it goes out of scope.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() { Close(); }

  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

enum class WaitResult { kReady, kTimeout, kStopped };

// Waits for |events| on |fd| until |deadline| (none: Clock::time_point::max)
// or until the stop pipe becomes readable.
WaitResult WaitFor(int fd, short events, int stop_fd,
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
    pollfd fds[2] = {{fd, events, 0}, {stop_fd, POLLIN, 0}};
    int n = ::poll(fds, 2, timeout_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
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
  Handler handler;
  Socket listener;
  // Never drained once written, so every later poll on it wakes at once.
  Socket stop_read;
  Socket stop_write;
  std::atomic<bool> stopping{false};
  std::uint16_t port = 0;
  std::thread thread;

  void Serve();
};

namespace {

class ConnectionImpl : public Connection {
 public:
  ConnectionImpl(Socket socket, int stop_fd, const std::atomic<bool>& stopping)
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
      ssize_t n = ::recv(socket_.get(), buffer, sizeof buffer, 0);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        continue;
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  bool Send(std::string_view bytes) override {
    while (!bytes.empty()) {
      if (!socket_.valid() || stopping_.load()) return false;
      ssize_t n =
          ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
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
    linger hard{1, 0};
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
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
      ssize_t n = ::recv(socket_.get(), buffer, sizeof buffer, 0);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        continue;
      if (n <= 0) return true;
    }
    return true;
  }

  // Sends FIN, then reads until the client has closed its side as well:
  // closing with unread bytes in the receive buffer would make the kernel
  // send RST, which can destroy the answer before the client has read it.
  void CloseOrderly() {
    if (!socket_.valid()) return;
    ::shutdown(socket_.get(), SHUT_WR);
    DrainUntilClosed(DeadlineAfter(std::chrono::seconds(1)));
    socket_.Close();
  }

  Socket socket_;
  int stop_fd_;
  const std::atomic<bool>& stopping_;
};

}  // namespace

void LoopbackServer::State::Serve() {
  while (!stopping.load()) {
    if (WaitFor(listener.get(), POLLIN, stop_read.get(),
                Clock::time_point::max()) != WaitResult::kReady) {
      break;
    }
    int fd = ::accept4(listener.get(), nullptr, nullptr,
                       SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) continue;  // EINTR, ECONNABORTED, EAGAIN: wait again
    ConnectionImpl connection(Socket(fd), stop_read.get(), stopping);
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

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) ThrowErrno("pipe2");
  state_->stop_read = Socket(pipe_fds[0]);
  state_->stop_write = Socket(pipe_fds[1]);

  state_->listener =
      Socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!state_->listener.valid()) ThrowErrno("socket");
  int reuse = 1;
  ::setsockopt(state_->listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse,
               sizeof reuse);

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(state_->listener.get(), reinterpret_cast<sockaddr*>(&address),
             sizeof address) != 0) {
    ThrowErrno("bind 127.0.0.1");
  }
  if (::listen(state_->listener.get(), 16) != 0) ThrowErrno("listen");

  socklen_t length = sizeof address;
  if (::getsockname(state_->listener.get(),
                    reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ThrowErrno("getsockname");
  }
  state_->port = ntohs(address.sin_port);

  state_->thread = std::thread([state = state_.get()] { state->Serve(); });
}

LoopbackServer::~LoopbackServer() {
  state_->stopping.store(true);
  const char wake = 1;
  // Cannot fail in a way that matters: the pipe is empty and ours alone.
  [[maybe_unused]] ssize_t written =
      ::write(state_->stop_write.get(), &wake, 1);
  if (state_->thread.joinable()) state_->thread.join();
}

std::uint16_t LoopbackServer::port() const { return state_->port; }

std::string LoopbackServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(state_->port);
}

}  // namespace torvalin::loopback
