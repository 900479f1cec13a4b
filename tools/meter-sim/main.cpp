// meter-sim: a stand-in for the gas meter's web server on 127.0.0.1, so the
// program can be tried and demonstrated without a device.
#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "loopback/loopback_server.h"
#include "meter_log.h"
#include "outdoor_weather.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/local_clock.h"
#include "sim_options.h"

namespace {

using torvalin::meter_sim::Date;
using torvalin::meter_sim::Options;

// Today as the collector sees it: the same clock the program reads.
Date LocalToday() {
  const std::chrono::year_month_day today(torvalin::SystemLocalClock().day);
  return {static_cast<int>(today.year()),
          static_cast<int>(static_cast<unsigned>(today.month())),
          static_cast<int>(static_cast<unsigned>(today.day()))};
}

// Content-Length gives the size of the body even when the body is left out, so that a HEAD request
// gets the same header as the GET would.
std::string Answer(int status, std::string_view reason, std::string_view body,
                   bool with_body) {
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " ";
  answer += reason;
  answer += "\r\nContent-Type: text/plain\r\nContent-Length: ";
  answer += std::to_string(body.size());
  answer += "\r\nConnection: close\r\n\r\n";
  if (with_body) answer += body;
  return answer;
}

// Answers one request; the connection closes when this returns, as the "Connection: close" header
// announces. The head may come back empty or cut short after a timeout or an early close, and the
// checks below then lead to the 400 answer.
void Serve(torvalin::loopback::Connection& connection, const Options& options) {
  const std::string head = connection.ReadRequestHead(std::chrono::seconds(30));
  // "GET /fileserver/log/message/log_2024-03-04.txt HTTP/1.1"
  const size_t method_end = head.find(' ');
  // Without a first space, method_end + 1 wraps round to 0; the search then finds no space either
  // and gives npos, which the check below refuses.
  const size_t target_end = head.find(' ', method_end + 1);
  const size_t line_end = head.find("\r\n");
  // The last condition catches a request line with a single space, such as "GET /x" followed by
  // "Host: a": the second space found would belong to the next line.
  if (method_end == std::string::npos || target_end == std::string::npos ||
      line_end == std::string::npos || target_end > line_end) {
    connection.Send(Answer(400, "Bad Request", "Bad request\n", true));
    return;
  }
  // Both views point into head, which must stay unchanged while they are used. For "GET /a
  // HTTP/1.1" the spaces are at 3 and 6, so the target is 6 - 3 - 1 = 2 characters long.
  const std::string_view method(head.data(), method_end);
  const std::string_view target(head.data() + method_end + 1,
                                target_end - method_end - 1);
  if (method != "GET" && method != "HEAD") {
    connection.Send(
        Answer(405, "Method Not Allowed", "Method not allowed\n", true));
    return;
  }
  const bool with_body = method == "GET";
  // The date is read anew for each request, so a simulator left running past midnight begins to
  // offer the day that has just ended.
  if (const auto log = torvalin::meter_sim::LogForTarget(
          target, LocalToday(), options.days, options.seed)) {
    connection.Send(Answer(200, "OK", *log, with_body));
  } else {
    connection.Send(Answer(404, "Not Found", "Not found\n", with_body));
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool help = false;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const std::optional<Options> options =
      torvalin::meter_sim::ParseArguments(arguments, help, std::cerr);
  // Help is looked at before the options, so asking for it prints to standard output and exits
  // with 0 whatever the parser returned. Bad arguments print the usage to standard error and exit
  // with 2.
  if (help) {
    std::cout << torvalin::meter_sim::kUsage;
    return 0;
  }
  if (!options) {
    std::cerr << torvalin::meter_sim::kUsage;
    return 2;
  }
  // Done before the server starts, so a file that cannot be written ends the program before it
  // announces an address.
  if (!options->temperatures.empty()) {
    try {
      torvalin::WriteFileReplacing(options->temperatures,
                                   torvalin::meter_sim::TemperatureFileText(
                                       LocalToday(), options->days));
    } catch (const torvalin::Exception& error) {
      std::cerr << "meter-sim: " << error.what() << "\n";
      return 1;
    }
  }

#ifndef _WIN32
  // Blocked before the server's thread starts, so that it inherits the
  // mask and the signals reach sigwait below instead.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // A blocked signal stays pending, so one that arrives while the server is still starting is
  // picked up by sigwait later.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
#endif

  try {
    // The handler runs on the server's thread and refers to options, which is declared outside
    // this block and so outlives the server.
    torvalin::loopback::LoopbackServer server(
        [&options](torvalin::loopback::Connection& connection) {
          Serve(connection, *options);
        },
        options->port);
    // BaseUrl has the port really bound, also when the system chose it. std::endl flushes, so a
    // program reading this through a pipe gets the line at once.
    std::cout << "listening on " << server.BaseUrl()
              << torvalin::meter_sim::kLogFolder << std::endl;
#ifdef _WIN32
    // Ctrl+C, closing the console or ending the process stops it; Windows'
    // own handling of those ends the process and the server with it.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
#else
    int signal_number = 0;
    // Once a signal has come, leaving the block destroys the server, which stops and joins its
    // thread before main returns.
    sigwait(&stop_signals, &signal_number);
#endif
  } catch (const std::system_error& error) {
    std::cerr << "meter-sim: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
