// The socket layer on 127.0.0.1: a listener that keeps its port, a
// connection made and accepted, bytes both ways, and how each way of
// closing reaches the peer.
#include "platform/socket_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace torvalin {
namespace {

using std::chrono::seconds;

// Waits (up to a bound far above any loopback exchange) until |socket|
// can be read.
bool Readable(NativeSocket socket) {
  PollEntry entry;
  entry.socket = socket;
  entry.want_read = true;
  for (int round = 0; round < 30 && !entry.readable; ++round) {
    if (!PollSockets(&entry, 1, seconds(1))) return false;
  }
  return entry.readable;
}

struct Listener {
  SocketSession session;
  Socket socket;
  int port = 0;

  Listener() {
    ListenOutcome outcome = ListenOutcome::kFailed;
    std::error_code cause;
    socket = Socket(ListenOn("127.0.0.1", 0, 4, outcome, cause));
    EXPECT_EQ(outcome, ListenOutcome::kListening) << cause.message();
    std::string address;
    EXPECT_TRUE(SocketAddress(socket.get(), true, address, port));
    EXPECT_EQ(address, "127.0.0.1");
  }

  // The next connection, once it has come.
  Socket Accept() {
    EXPECT_TRUE(Readable(socket.get()));
    return Socket(AcceptConnection(socket.get()));
  }
};

TEST(SocketIoTest, AListenersPortIsItsAlone) {
  Listener listener;
  ListenOutcome outcome = ListenOutcome::kListening;
  std::error_code cause;
  const Socket second(ListenOn("127.0.0.1", listener.port, 4, outcome, cause));
  EXPECT_FALSE(second.valid());
  EXPECT_EQ(outcome, ListenOutcome::kInUse);
  EXPECT_TRUE(cause) << "the system's error is given";
}

TEST(SocketIoTest, ConnectsToAListenerOrSaysWhyNot) {
  int closed_port = 0;
  {
    const Listener gone;
    closed_port = gone.port;
  }
  std::error_code cause;
  {
    // Nobody listens there any more.
    const SocketSession session;
    const Socket refused(
        ConnectTo("127.0.0.1", closed_port, seconds(10), cause));
    EXPECT_FALSE(refused.valid());
    EXPECT_TRUE(cause) << "the system's error is given";
  }

  Listener listener;
  cause.clear();
  const Socket client(
      ConnectTo("127.0.0.1", listener.port, seconds(10), cause));
  ASSERT_TRUE(client.valid()) << cause.message();
  const Socket server = listener.Accept();
  ASSERT_TRUE(server.valid());
  std::string address;
  int port = 0;
  ASSERT_TRUE(SocketAddress(server.get(), false, address, port));
  EXPECT_EQ(address, "127.0.0.1");

  const std::string hello = "GET / HTTP/1.1\r\n\r\n";
  EXPECT_EQ(SendSome(client.get(), hello.data(), hello.size()),
            static_cast<long long>(hello.size()));
  ASSERT_TRUE(Readable(server.get()));
  char buffer[64] = {};
  const long long got = ReceiveSome(server.get(), buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
            hello);
  // Non-blocking: nothing more has come.
  EXPECT_EQ(ReceiveSome(server.get(), buffer, sizeof buffer), kWouldBlock);
}

TEST(SocketIoTest, EachWayOfClosingReachesThePeerAsItsOwn) {
  struct Case {
    const char* name;
    void (Socket::*close)();
    long long peer_reads;  // what the peer's next read gives
  };
  const std::vector<Case> cases = {
      {"an orderly close is the end of the bytes", &Socket::Close, 0},
  // Under Wine the peer of a socket closed with a zero linger time reads
  // an orderly end, not the reset that Windows sends: the case is Linux's.
#ifndef _WIN32
      {"a reset is a failure", &Socket::Reset, -1},
#endif
  };
  for (const Case& c : cases) {
    Listener listener;
    std::error_code cause;
    const Socket client(
        ConnectTo("127.0.0.1", listener.port, seconds(10), cause));
    ASSERT_TRUE(client.valid()) << c.name << ": " << cause.message();
    Socket server = listener.Accept();
    ASSERT_TRUE(server.valid()) << c.name;
    (server.*c.close)();
    EXPECT_FALSE(server.valid()) << c.name;
    ASSERT_TRUE(Readable(client.get())) << c.name;
    char buffer[16];
    EXPECT_EQ(ReceiveSome(client.get(), buffer, sizeof buffer), c.peer_reads)
        << c.name;
  }
}

}  // namespace
}  // namespace torvalin
