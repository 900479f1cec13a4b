// The dashboard's connections: a few threads poll the sockets, accept,
// reads each request into a bounded buffer and frames it with the request
// reader, hands the complete request to a small pool of workers that
// answer it, and writes the answers without blocking, so that no worker
// ever waits on a slow client. Refused requests are answered here and
// their connection closed. Event streams live here too, not on a worker:
// their events are written as the handler says they have changed.
#ifndef TORVALIN_DASHBOARD_CONNECTION_LOOP_H_
#define TORVALIN_DASHBOARD_CONNECTION_LOOP_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "dashboard/request_reader.h"
#include "platform/socket_io.h"

namespace torvalin {

struct LoopLimits {
  RequestBounds bounds;
  // Threads that poll the connections, each its own share of them, and
  // those that answer whole requests.
  std::size_t loops = 4;
  std::size_t workers = 8;
  // Connections open at once, in all and from one peer address; more are
  // closed as they come.
  std::size_t connections = 1000;
  std::size_t connections_per_peer = 800;
  // The most time a client has to send a whole request (head and body).
  std::chrono::milliseconds request_time = std::chrono::seconds(10);
  // How long a kept-alive connection may wait for its next request.
  std::chrono::milliseconds keep_alive = std::chrono::seconds(5);
  std::size_t requests_per_connection = 10000;
  // How long an answer may wait for the client to take its bytes.
  std::chrono::milliseconds write_time = std::chrono::seconds(10);
  // How often a quiet event stream is written a comment, which finds a
  // client that has gone.
  std::chrono::milliseconds stream_heartbeat = std::chrono::milliseconds(500);
};

struct PeerAddress {
  std::string address;
  int port = 0;
  std::string local_address;
  int local_port = 0;
};

struct Answer {
  std::string bytes;
  bool close = false;   // the connection closes once the bytes are written
  bool stream = false;  // an event stream's head: its chunks follow
};

// The routes. Serve runs on the workers, the others on the loop's thread.
class RequestHandler {
 public:
  virtual ~RequestHandler() = default;
  // The answer to a complete request; |last| when the connection closes
  // after it.
  virtual Answer Serve(std::string_view request, const PeerAddress& peer,
                       bool last) = 0;
  // The answer to a request the reader refused.
  virtual std::string Refusal(int status, std::string_view text) = 0;
  // A stream's events after the first |seen| of them, moving |seen| on;
  // |ended| once the stream has no more.
  virtual std::string StreamEvents(std::size_t& seen, bool& ended) = 0;
};

class ConnectionLoop {
 public:
  ConnectionLoop(const LoopLimits& limits, RequestHandler& handler);
  ~ConnectionLoop();  // Stop()

  ConnectionLoop(const ConnectionLoop&) = delete;
  ConnectionLoop& operator=(const ConnectionLoop&) = delete;

  // Listens on |host| and |port| (0: the system chooses) and starts the
  // loop and its workers; |port| becomes the port listened on.
  ListenOutcome Start(const std::string& host, int& port);

  // The handler's streams have new events; from any thread.
  void StreamsChanged();

  // Stops accepting, writes every stream's last events, answers the
  // requests the workers have, closes every connection and returns once
  // every thread has ended.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_CONNECTION_LOOP_H_
