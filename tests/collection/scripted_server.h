// A device stand-in for the exchange tests: answers every connection with
// the same scripted bytes and records what each request looked like.
#ifndef TORVALIN_TESTS_COLLECTION_SCRIPTED_SERVER_H_
#define TORVALIN_TESTS_COLLECTION_SCRIPTED_SERVER_H_

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "loopback/loopback_server.h"

namespace torvalin::testing {

// How the server ends a connection after sending its bytes.
enum class Ending {
  kClose,  // orderly close (FIN)
  kReset,  // TCP reset
  kStall,  // sends nothing more and waits for the client to give up
};

struct Reply {
  std::string bytes;
  Ending ending = Ending::kClose;
  // How long to wait for the request head before answering regardless
  // (a TLS client's greeting has none).
  std::chrono::milliseconds head_timeout = std::chrono::seconds(10);
};

class ScriptedServer {
 public:
  explicit ScriptedServer(Reply reply);

  void SetReply(Reply reply);

  // Every request head received so far, in order: one per connection.
  std::vector<std::string> Requests() const;

  std::uint16_t port() const { return server_.port(); }
  std::string BaseUrl() const { return server_.BaseUrl(); }

 private:
  void Serve(loopback::Connection& connection);

  mutable std::mutex mutex_;
  Reply reply_;
  std::vector<std::string> requests_;
  // Last, so it stops before the members its thread uses go away.
  loopback::LoopbackServer server_;
};

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_COLLECTION_SCRIPTED_SERVER_H_
