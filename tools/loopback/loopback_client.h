// A raw-socket client of a server on 127.0.0.1, for tests that send what
// no HTTP library would: a request a byte at a time, a broken head.
#ifndef TORVALIN_TOOLS_LOOPBACK_LOOPBACK_CLIENT_H_
#define TORVALIN_TOOLS_LOOPBACK_LOOPBACK_CLIENT_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace torvalin::loopback {

class LoopbackClient {
 public:
  // Connects to 127.0.0.1:|port|; throws std::system_error when it cannot.
  explicit LoopbackClient(std::uint16_t port);
  ~LoopbackClient();

  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  // Sends |bytes| completely; false once the server has closed or reset
  // the connection.
  bool Send(std::string_view bytes);

  // Reads until the server closes the connection (|closed| set) or
  // |timeout| passes; gives every byte read.
  std::string Read(std::chrono::milliseconds timeout, bool& closed);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace torvalin::loopback

#endif  // TORVALIN_TOOLS_LOOPBACK_LOOPBACK_CLIENT_H_
