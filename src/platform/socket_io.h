// The few calls on a connected socket that the dashboard's connections
// make themselves, so that a request has a time limit as a whole and not
// only per read: waiting for it, reading, writing, its addresses, closing.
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

enum class SocketWait { kReady, kTimedOut, kFailed };

// Waits until |socket| can be read (or written) or |timeout| passes. A
// peer that has closed counts as readable.
SocketWait WaitForSocket(NativeSocket socket, bool for_writing,
                         std::chrono::milliseconds timeout);

// Reads what has arrived, up to |size| bytes: the number read, 0 when the
// peer has closed, -1 on failure.
long long ReceiveSome(NativeSocket socket, char* buffer, std::size_t size);

// Writes up to |size| bytes: the number written, -1 on failure (a peer
// that has gone raises no signal).
long long SendSome(NativeSocket socket, const char* bytes, std::size_t size);

// The numeric address and port of the peer (or of this end when |local|);
// false when the system does not tell.
bool SocketAddress(NativeSocket socket, bool local, std::string& address,
                   int& port);

// Lets up to |backlog| connections wait to be accepted on a socket that
// already listens (Linux takes the new length; Windows keeps the first).
void SetListenBacklog(NativeSocket socket, int backlog);

// Sends each write at once instead of waiting to fill a packet: an answer
// written as head and body would otherwise wait for the peer's delayed
// acknowledgement.
void SendWithoutDelay(NativeSocket socket);

// Shuts both directions down and closes the handle.
void CloseSocket(NativeSocket socket);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_SOCKET_IO_H_
