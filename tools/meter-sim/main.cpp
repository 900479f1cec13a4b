// meter-sim: a stand-in for the gas meter's web server on 127.0.0.1, so the
// program can be tried and demonstrated without a device.
#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "loopback/loopback_server.h"
#include "meter_log.h"
#include "platform/local_clock.h"

namespace {

using torvalin::meter_sim::Date;

struct Options {
  std::uint16_t port = 0;
  int days = 30;
  std::uint32_t seed = 1;
};

constexpr char kUsage[] =
    "usage: meter-sim [--port P] [--days K] [--seed S]\n"
    "Serves a simulated gas meter's daily log files on 127.0.0.1:P (0: any\n"
    "free port) for the K days before today (default 30); S varies the\n"
    "readings (default 1). Stop it with Ctrl+C or SIGTERM.\n";

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// nullopt: bad usage, already reported.
std::optional<Options> ParseArguments(int argc, char** argv, bool& help) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      help = true;
      return options;
    }
    if (i + 1 >= argc) {
      std::cerr << "meter-sim: missing value after " << argument << "\n";
      return std::nullopt;
    }
    const std::string_view value = argv[++i];
    bool ok = false;
    if (argument == "--port") {
      ok = ParseNumber(value, options.port);
    } else if (argument == "--days") {
      ok = ParseNumber(value, options.days) && options.days >= 0;
    } else if (argument == "--seed") {
      ok = ParseNumber(value, options.seed);
    } else {
      std::cerr << "meter-sim: unknown option " << argument << "\n";
      return std::nullopt;
    }
    if (!ok) {
      std::cerr << "meter-sim: bad value for " << argument << ": " << value
                << "\n";
      return std::nullopt;
    }
  }
  return options;
}

// Today as the collector sees it: the same clock the program reads.
Date LocalToday() {
  const torvalin::LocalDateTime now = torvalin::SystemLocalClock();
  return {now.year, now.month, now.day};
}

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

void Serve(torvalin::loopback::Connection& connection, const Options& options) {
  const std::string head = connection.ReadRequestHead(std::chrono::seconds(30));
  // "GET /fileserver/log/message/log_2024-03-04.txt HTTP/1.1"
  const size_t method_end = head.find(' ');
  const size_t target_end = head.find(' ', method_end + 1);
  const size_t line_end = head.find("\r\n");
  if (method_end == std::string::npos || target_end == std::string::npos ||
      line_end == std::string::npos || target_end > line_end) {
    connection.Send(Answer(400, "Bad Request", "Bad request\n", true));
    return;
  }
  const std::string_view method(head.data(), method_end);
  const std::string_view target(head.data() + method_end + 1,
                                target_end - method_end - 1);
  if (method != "GET" && method != "HEAD") {
    connection.Send(
        Answer(405, "Method Not Allowed", "Method not allowed\n", true));
    return;
  }
  const bool with_body = method == "GET";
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
  const std::optional<Options> options = ParseArguments(argc, argv, help);
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }

#ifndef _WIN32
  // Blocked before the server's thread starts, so that it inherits the
  // mask and the signals reach sigwait below instead.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
#endif

  try {
    torvalin::loopback::LoopbackServer server(
        [&options](torvalin::loopback::Connection& connection) {
          Serve(connection, *options);
        },
        options->port);
    std::cout << "listening on " << server.BaseUrl()
              << torvalin::meter_sim::kLogFolder << std::endl;
#ifdef _WIN32
    // Ctrl+C, closing the console or ending the process stops it; Windows'
    // own handling of those ends the process and the server with it.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
#else
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
#endif
  } catch (const std::system_error& error) {
    std::cerr << "meter-sim: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
