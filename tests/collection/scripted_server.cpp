/*
 * Answers each connection in Serve from a copy of the reply taken under the mutex, so SetReply
 * changes only connections that have not yet taken theirs. The lock is not held while reading or
 * sending, so a slow client does not block SetReply or Requests.
 */
#include "scripted_server.h"

#include <chrono>
#include <utility>

namespace torvalin::testing {

ScriptedServer::ScriptedServer(Reply reply)
    : reply_(std::move(reply)),
      server_([this](loopback::Connection& c) { Serve(c); }) {}

void ScriptedServer::SetReply(Reply reply) {
  std::lock_guard lock(mutex_);
  reply_ = std::move(reply);
}

std::vector<std::string> ScriptedServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedServer::Serve(loopback::Connection& connection) {
  Reply reply;
  {
    std::lock_guard lock(mutex_);
    reply = reply_;
  }
  const std::string request = connection.ReadRequestHead(reply.head_timeout);
  {
    std::lock_guard lock(mutex_);
    // Recorded before the bytes go out, so a client that has its answer finds its request in
    // Requests().
    requests_.push_back(request);
  }
  connection.Send(reply.bytes);
  switch (reply.ending) {
    case Ending::kClose:
      break;
    case Ending::kReset:
      connection.Reset();
      break;
    case Ending::kStall:
      connection.WaitForPeerClose(std::chrono::minutes(2));
      break;
  }
}

}  // namespace torvalin::testing
