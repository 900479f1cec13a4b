#include "loopback/loopback_server.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "loopback/loopback_client.h"
#include "platform/socket_io.h"

namespace torvalin::loopback {

namespace {

using Clock = std::chrono::steady_clock;

enum class WaitResult { kReady, kTimeout, kStopped };

// Waits until |socket| can be read (or written, when |write|) before
// |deadline| (none: Clock::time_point::max), or until |stop| becomes
// readable. A socket that has failed or been closed counts as ready: the
// next call on it tells.
WaitResult WaitFor(NativeSocket socket, bool write, NativeSocket stop,
                   Clock::time_point deadline) {
  for (;;) {
    std::chrono::milliseconds timeout(-1);
    if (deadline != Clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now());
      if (left.count() <= 0) return WaitResult::kTimeout;
      // Round up so a sub-millisecond rest does not spin.
      timeout = left + std::chrono::milliseconds(1);
    }
    PollEntry entries[2] = {{socket, !write, write}, {stop, true, false}};
    const std::size_t count = stop == kNoSocket ? 1 : 2;
    if (!PollSockets(entries, count, timeout)) return WaitResult::kStopped;
    if (count == 2 && entries[1].readable) return WaitResult::kStopped;
    if (entries[0].readable || entries[0].writable) return WaitResult::kReady;
  }
}

Clock::time_point DeadlineAfter(std::chrono::milliseconds timeout) {
  return Clock::now() + timeout;
}

// Sends |bytes| completely, waiting for room until |deadline|; false once
// the peer has gone, the time has passed or |stop| is readable.
bool SendAll(NativeSocket socket, std::string_view bytes, NativeSocket stop,
             Clock::time_point deadline) {
  while (!bytes.empty()) {
    const long long n = SendSome(socket, bytes.data(), bytes.size());
    if (n == kWouldBlock) {
      if (WaitFor(socket, true, stop, deadline) != WaitResult::kReady) {
        return false;
      }
      continue;
    }
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

struct LoopbackServer::State {
  SocketSession session;
  Handler handler;
  Socket listener;
  // A datagram socket that the destructor sends one byte to itself on; it
  // is never drained, so every later poll on it wakes at once.
  Socket stop;
  std::atomic<bool> stopping{false};
  std::uint16_t port = 0;
  std::thread thread;

  void Serve();
};

namespace {

class ConnectionImpl : public Connection {
 public:
  ConnectionImpl(Socket socket, NativeSocket stop,
                 const std::atomic<bool>& stopping)
      : socket_(std::move(socket)), stop_(stop), stopping_(stopping) {}

  ~ConnectionImpl() override { CloseOrderly(); }

  std::string ReadRequestHead(std::chrono::milliseconds timeout) override {
    std::string bytes;
    const auto deadline = DeadlineAfter(timeout);
    char buffer[4096];
    while (socket_.valid() && bytes.find("\r\n\r\n") == std::string::npos) {
      if (WaitFor(socket_.get(), false, stop_, deadline) !=
          WaitResult::kReady) {
        break;
      }
      const long long n = ReceiveSome(socket_.get(), buffer, sizeof buffer);
      if (n == kWouldBlock) continue;
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  bool Send(std::string_view bytes) override {
    // A part per round, so that a long answer ends soon once stopping.
    constexpr std::size_t kPart = 1 << 20;
    while (!bytes.empty()) {
      if (!socket_.valid() || stopping_.load()) return false;
      const std::string_view part = bytes.substr(0, kPart);
      if (!SendAll(socket_.get(), part, stop_, Clock::time_point::max())) {
        return false;
      }
      bytes.remove_prefix(part.size());
    }
    return !stopping_.load();
  }

  void Reset() override { socket_.Reset(); }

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
      if (WaitFor(socket_.get(), false, stop_, deadline) !=
          WaitResult::kReady) {
        return false;
      }
      const long long n = ReceiveSome(socket_.get(), buffer, sizeof buffer);
      if (n == kWouldBlock) continue;
      if (n <= 0) return true;
    }
    return true;
  }

  // Sends FIN, then reads until the client has closed its side as well:
  // closing with unread bytes in the receive buffer would make the kernel
  // send RST, which can destroy the answer before the client has read it.
  void CloseOrderly() {
    if (!socket_.valid()) return;
    ShutdownSending(socket_.get());
    DrainUntilClosed(DeadlineAfter(std::chrono::seconds(1)));
    socket_.Close();
  }

  Socket socket_;
  NativeSocket stop_;
  const std::atomic<bool>& stopping_;
};

}  // namespace

void LoopbackServer::State::Serve() {
  while (!stopping.load()) {
    if (WaitFor(listener.get(), false, stop.get(), Clock::time_point::max()) !=
        WaitResult::kReady) {
      break;
    }
    Socket accepted(AcceptConnection(listener.get()));
    // ECONNABORTED, EAGAIN: wait again.
    if (!accepted.valid()) continue;
    ConnectionImpl connection(std::move(accepted), stop.get(), stopping);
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

  state_->stop = Socket(OpenWakeSocket());
  if (!state_->stop.valid()) {
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            "socket 127.0.0.1 (stop)");
  }

  ListenOutcome outcome = ListenOutcome::kFailed;
  std::error_code cause;
  state_->listener = Socket(ListenOn("127.0.0.1", port, 16, outcome, cause));
  if (!state_->listener.valid())
    throw std::system_error(cause, "bind 127.0.0.1");

  std::string address;
  int bound = 0;
  if (!SocketAddress(state_->listener.get(), true, address, bound)) {
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            "getsockname");
  }
  state_->port = static_cast<std::uint16_t>(bound);

  state_->thread = std::thread([state = state_.get()] { state->Serve(); });
}

LoopbackServer::~LoopbackServer() {
  state_->stopping.store(true);
  // Cannot fail in a way that matters: the socket is ours alone and empty.
  SendWake(state_->stop.get());
  if (state_->thread.joinable()) state_->thread.join();
}

std::uint16_t LoopbackServer::port() const { return state_->port; }

std::string LoopbackServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(state_->port);
}

struct LoopbackClient::State {
  SocketSession session;
  Socket socket;
};

LoopbackClient::LoopbackClient(std::uint16_t port)
    : state_(std::make_unique<State>()) {
  std::error_code cause;
  state_->socket =
      Socket(ConnectTo("127.0.0.1", port, std::chrono::seconds(10), cause));
  if (!state_->socket.valid()) throw std::system_error(cause, "connect");
}

LoopbackClient::~LoopbackClient() = default;

bool LoopbackClient::Send(std::string_view bytes) {
  return SendAll(state_->socket.get(), bytes, kNoSocket,
                 DeadlineAfter(std::chrono::seconds(10)));
}

std::string LoopbackClient::Read(std::chrono::milliseconds timeout,
                                 bool& closed) {
  closed = false;
  std::string bytes;
  const auto deadline = DeadlineAfter(timeout);
  char buffer[4096];
  while (WaitFor(state_->socket.get(), false, kNoSocket, deadline) ==
         WaitResult::kReady) {
    const long long n =
        ReceiveSome(state_->socket.get(), buffer, sizeof buffer);
    if (n == kWouldBlock) continue;
    if (n <= 0) {
      closed = true;  // closed, or reset when negative
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace torvalin::loopback
