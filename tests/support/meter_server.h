// A loopback stand-in for the meter for the end-to-end tests: it serves
// every log file with the same body (one value line unless told) and records
// the request targets.
#ifndef TORVALIN_TESTS_SUPPORT_METER_SERVER_H_
#define TORVALIN_TESTS_SUPPORT_METER_SERVER_H_

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loopback/loopback_server.h"

namespace torvalin::testing {

class MeterServer {
 public:
  explicit MeterServer(
      std::string body =
          "2024-03-04T10:00:00.000 Value: 12.5 Error: no error\r\n")
      : body_(std::move(body)),
        server_(
            [this](loopback::Connection& connection) { Serve(connection); }) {}

  std::string FolderUrl() const {
    return server_.BaseUrl() + "/fileserver/log/message/";
  }
  std::vector<std::string> targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }

 private:
  void Serve(loopback::Connection& connection) {
    std::string head = connection.ReadRequestHead(std::chrono::seconds(5));
    std::size_t space = head.find(' ');
    std::string target =
        head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    {
      std::lock_guard lock(mutex_);
      targets_.push_back(target);
    }
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " +
                    std::to_string(body_.size()) + "\r\n\r\n" + body_);
  }

  const std::string body_;
  std::mutex mutex_;
  std::vector<std::string> targets_;
  loopback::LoopbackServer server_;
};

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_METER_SERVER_H_
