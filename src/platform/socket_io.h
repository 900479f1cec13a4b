// The few socket calls the dashboard's connection loop makes itself:
// listening without sharing the port, accepting, waiting for many sockets
// at once, reading and writing without blocking, waking the loop from
// another thread, the addresses, closing.
#ifndef TORVALIN_PLATFORM_SOCKET_IO_H_
#define TORVALIN_PLATFORM_SOCKET_IO_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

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

enum class ListenOutcome { kListening, kInUse, kFailed };

// A non-blocking socket listening on |host| (an address or a name) and
// |port| (0: the system chooses), or kNoSocket with |outcome| saying why.
// The port is this socket's alone: a second server on it fails with
// kInUse instead of sharing its connections.
NativeSocket ListenOn(const std::string& host, int port, int backlog,
                      ListenOutcome& outcome);

// The next waiting connection, non-blocking and sending without delay;
// kNoSocket when none waits.
NativeSocket AcceptConnection(NativeSocket listener);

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

// Waits until one of |entries| is ready or |timeout| passes; false when
// the system fails.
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

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_SOCKET_IO_H_
