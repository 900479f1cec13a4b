// The socket calls of the program and its tools: the dashboard's connection
// loop and the loopback server of the tests and the simulated meter.
// Listening without sharing the port, accepting, connecting, waiting for
// many sockets at once, reading and writing without blocking, waking the
// loop from another thread, the addresses, closing in order or with a reset.
#ifndef TORVALIN_PLATFORM_SOCKET_IO_H_
#define TORVALIN_PLATFORM_SOCKET_IO_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace torvalin {

// The system's socket handle: a SOCKET on Windows, a file descriptor
// elsewhere.
#ifdef _WIN32
using NativeSocket = std::uintptr_t;
#else
using NativeSocket = int;
#endif

inline constexpr NativeSocket kNoSocket = static_cast<NativeSocket>(~0ull);

// What ReceiveSome and SendSome return on a non-blocking socket that has
// nothing to give or no room yet.
inline constexpr long long kWouldBlock = -2;

// Sockets may be used while one of these lives: Winsock counts its users
// (WSAStartup, WSACleanup); elsewhere it does nothing. When Winsock does not
// start, every socket call fails and says so.
class SocketSession {
 public:
  SocketSession();
  ~SocketSession();
  SocketSession(const SocketSession&) = delete;
  SocketSession& operator=(const SocketSession&) = delete;

 private:
  [[maybe_unused]] bool started_ = false;
};

enum class ListenOutcome { kListening, kInUse, kFailed };

// A non-blocking socket listening on |host| (an address or a name) and
// |port| (0: the system chooses), or kNoSocket with |outcome| saying why
// (and |cause|, the system's error, where it is given).
// The port is this socket's alone: a second server on it fails with
// kInUse instead of sharing its connections.
NativeSocket ListenOn(const std::string& host, int port, int backlog,
                      ListenOutcome& outcome);
NativeSocket ListenOn(const std::string& host, int port, int backlog,
                      ListenOutcome& outcome, std::error_code& cause);

// The next waiting connection, non-blocking and sending without delay;
// kNoSocket when none waits.
NativeSocket AcceptConnection(NativeSocket listener);

// A non-blocking socket connected to |address| (numeric, "127.0.0.1")
// and |port| within |timeout|, or kNoSocket with |cause|, the system's
// error (std::errc::timed_out when the time passed).
NativeSocket ConnectTo(const std::string& address, int port,
                       std::chrono::milliseconds timeout,
                       std::error_code& cause);

// A socket to wake a thread waiting in PollSockets from another: a UDP
// socket on 127.0.0.1 sending to itself, non-blocking; kNoSocket on
// failure.
NativeSocket OpenWakeSocket();
void SendWake(NativeSocket wake);
void DrainWake(NativeSocket wake);

struct PollEntry {
  NativeSocket socket = kNoSocket;
  bool want_read = false;
  bool want_write = false;
  // Set by PollSockets: readable also when the peer has closed or failed.
  bool readable = false;
  bool writable = false;
};

// Waits until one of |entries| is ready or |timeout| passes (a negative
// one: without limit); false when the system fails. A signal that ends the
// wait early leaves every entry not ready.
bool PollSockets(PollEntry* entries, std::size_t count,
                 std::chrono::milliseconds timeout);

// Reads what has arrived, up to |size| bytes: the number read, 0 when the
// peer has closed, kWouldBlock when nothing has, -1 on failure.
long long ReceiveSome(NativeSocket socket, char* buffer, std::size_t size);

// Writes up to |size| bytes: the number written, kWouldBlock when there
// is no room, -1 on failure (a peer that has gone raises no signal).
long long SendSome(NativeSocket socket, const char* bytes, std::size_t size);

// The numeric address and port of the peer (or of this end when |local|);
// false when the system does not tell.
bool SocketAddress(NativeSocket socket, bool local, std::string& address,
                   int& port);

// Tells the peer that nothing more comes, reading on.
void ShutdownSending(NativeSocket socket);

// Shuts both directions down and closes the handle.
void CloseSocket(NativeSocket socket);

// Closes the handle with a TCP reset instead of an orderly close.
void ResetSocket(NativeSocket socket);

// Owns a socket: closes it once (CloseSocket, or ResetSocket by Reset).
class Socket {
 public:
  explicit Socket(NativeSocket socket = kNoSocket) : socket_(socket) {}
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
    if (valid()) CloseSocket(std::exchange(socket_, kNoSocket));
  }
  void Reset() {
    if (valid()) ResetSocket(std::exchange(socket_, kNoSocket));
  }

 private:
  NativeSocket socket_;
};

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_SOCKET_IO_H_
