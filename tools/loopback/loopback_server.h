// A raw-socket server on 127.0.0.1 for the tests and the simulated meter:
// it accepts connections on a thread of its own and hands each one to a
// handler, which reads the request bytes and answers with whatever bytes
// it likes (well-formed HTTP or not).
#ifndef TORVALIN_TOOLS_LOOPBACK_LOOPBACK_SERVER_H_
#define TORVALIN_TOOLS_LOOPBACK_LOOPBACK_SERVER_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace torvalin::loopback {

// One accepted connection; closed when the handler returns.
class Connection {
 public:
  virtual ~Connection() = default;

  // Reads until the end of a request head ("\r\n\r\n"), the peer closing,
  // or |timeout|; returns every byte read (the head and anything after it).
  virtual std::string ReadRequestHead(std::chrono::milliseconds timeout) = 0;

  // Sends |bytes| completely; false when the peer has gone.
  virtual bool Send(std::string_view bytes) = 0;

  // Closes with a TCP reset instead of an orderly close.
  virtual void Reset() = 0;

  // Waits until the peer closes or resets the connection (true), or until
  // |timeout| passes or the server stops (false). Lets a handler stall a
  // client while still ending promptly when the server is destroyed.
  virtual bool WaitForPeerClose(std::chrono::milliseconds timeout) = 0;

  // True once the server has begun to stop; every later Send fails and
  // every later read returns at once.
  virtual bool Stopping() const = 0;
};

class LoopbackServer {
 public:
  using Handler = std::function<void(Connection&)>;

  // Listens on 127.0.0.1:|port| (0: the system chooses) and serves each
  // connection with |handler|, one at a time, on the server's thread.
  explicit LoopbackServer(Handler handler, std::uint16_t port = 0);
  ~LoopbackServer();  // stops accepting, ends the thread

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const;
  std::string BaseUrl() const;  // "http://127.0.0.1:<port>"

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace torvalin::loopback

#endif  // TORVALIN_TOOLS_LOOPBACK_LOOPBACK_SERVER_H_
