// A loopback stand-in for the meter for the end-to-end tests: it serves
// every log file with one value line and records the request targets.
#ifndef TORVALIN_TESTS_CLI_METER_SERVER_H_
#define TORVALIN_TESTS_CLI_METER_SERVER_H_

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "loopback/loopback_server.h"

namespace torvalin::testing {

class MeterServer {
 public:
  MeterServer()
      : server_(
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
    const std::string body =
        "2024-03-04T10:00:00.000 Value: 12.5 Error: no error\r\n";
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
  }

  std::mutex mutex_;
  std::vector<std::string> targets_;
  loopback::LoopbackServer server_;
};

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_CLI_METER_SERVER_H_
