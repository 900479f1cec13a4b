// Debian's Prometheus scraping `torvalin-cli serve` as a user sets it up,
// both on loopback ports of the test's own: after a collection from the
// simulated meter, Prometheus's query API gives back every figure of
// /metrics, and those are the figures the report and the CSV file hold;
// promtool finds nothing to mend in the text.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/meter_server.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace torvalin::testing {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// A loopback port free a moment ago, for a server that cannot say which
// one it took when given port 0.
int FreeLoopbackPort() {
  // The destructor closes the descriptor on both ways out of the function, so the port is free
  // again before the caller passes it on.
  struct Socket {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ~Socket() {
      if (fd >= 0) ::close(fd);
    }
  } socket;
  // The braces leave sin_port at zero, which asks the kernel for a free port of its own choosing
  // at bind; getsockname then reads that choice back into the same address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The three checks depend on this order: each call runs only if the one before it worked. A
  // result of 0 means failure, and the test asserts against it.
  if (socket.fd < 0 ||
      ::bind(socket.fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(socket.fd, reinterpret_cast<sockaddr*>(&address), &size) !=
          0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

// Gives yyyy-mm-dd with zeros filled in, such as 2024-03-05, the form the CSV file and the tariffs
// are written in. A year of four digits takes ten characters and the closing null, well within the
// buffer.
std::string DateText(sys_days day) {
  const std::chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()),
                unsigned(date.month()), unsigned(date.day()));
  return text;
}

// The samples of a Prometheus text, by the metric's name.
std::map<std::string, double> Samples(const std::string& text) {
  std::map<std::string, double> samples;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The HELP and TYPE lines of the text begin with '#' and carry no sample.
    if (line.empty() || line[0] == '#') continue;
    // The name ends at the first space, so "torvalin_meter_reading 1523.75" is kept as 1523.75
    // under torvalin_meter_reading. This suits samples without spaces in their labels. A line with
    // no space at all reaches std::stod whole, which throws unless it starts with a number; a
    // repeated name keeps its last value.
    const std::size_t space = line.find(' ');
    samples[line.substr(0, space)] = std::stod(line.substr(space + 1));
  }
  return samples;
}

// A program that runs until the test stops it, its standard error in a
// file the test reads meanwhile.
class Background {
 public:
  Background(std::string program, std::vector<std::string> args,
             std::string err_file)
      : err_file_(std::move(err_file)) {
    // The thread outlives this constructor, so program and args are captured by copy, while
    // err_file_ and stopper_ are reached through this. The object must therefore stay where it is
    // until Stop has returned.
    run_ = std::async(std::launch::async, [this, program, args] {
      return RunProcess(program, args, "", {}, err_file_, &stopper_);
    });
  }
  ~Background() { Stop(); }

  // Waits up to 50 milliseconds for the program's end, which also sets the pace of the loops that
  // poll it. Call it only before Stop, because run_ has no state left to wait on afterwards.
  bool Ended() {
    return run_.wait_for(std::chrono::milliseconds(50)) ==
           std::future_status::ready;
  }
  std::string Err() const { return ReadBytes(err_file_); }
  void Stop() {
    // The get() below leaves run_ invalid, so a second call, such as the destructor's after an
    // explicit Stop, does nothing.
    if (!run_.valid()) return;
    stopper_.Stop();
    // Blocks until RunProcess has returned, so the thread no longer uses the members when they are
    // destroyed.
    run_.get();
  }

 private:
  const std::string err_file_;
  ProcessStopper stopper_;
  std::future<ProcessResult> run_;
};

TEST(PrometheusScrapeTest,
     PrometheusQueriesTheFiguresOfTheReportAfterACollection) {
  // Declared before the meter and both background programs, the folder is destroyed after them,
  // once nothing writes to it any more.
  TempFolder folder;
  MeterServer meter("10:00:00.000 Value: 1523.75 Error: no error\r\n");
  // Readings up to three days ago; the collection adds today's and
  // yesterday's from the meter.
  const sys_days today =
      std::chrono::floor<days>(std::chrono::system_clock::now());
  // The loop steps from 80 days ago to exactly 3 days ago, 80 - 11 * 7 = 3, which makes twelve
  // readings from 1000 to 1000 + 11 * 41.5 = 1456.5. That stays below the meter's 1523.75, so the
  // readings keep rising after the collection.
  std::string csv = "Date;Value\r\n";
  double value = 1000;
  for (sys_days day = today - days(80); day <= today - days(3);
       day += days(7)) {
    csv += DateText(day) + ";" + std::to_string(value) + "\r\n";
    value += 41.5;
  }
  const std::string csv_file = folder.Write("Values.csv", csv);
  // The first tariff starts 400 days ago, before the oldest reading, so each reading has a price;
  // the second starts 30 days ago, so the change falls among the readings.
  const std::string tariffs = folder.Write(
      "Tariffs.csv", "From;Factor;Price\r\n" + DateText(today - days(400)) +
                         ";10.5;0.12\r\n" + DateText(today - days(30)) +
                         ";10.4;0.1\r\n");
  const std::string config = folder.Write(
      "config.ini", "[MAIN]\r\nURL=" + meter.FolderUrl() +
                        "\r\nCountLogfiles=2\r\nLog=" + folder.Path("logs/") +
                        "\r\nCsvFile=" + csv_file +
                        "\r\n[REPORT]\r\nTariffs=" + tariffs + "\r\n");

  Background serve(TORVALIN_CLI_PATH,
                   {"serve", "--config", config, "--listen", "127.0.0.1:0"},
                   folder.Path("serve.err"));
  int port = 0;
  // The slash and newline at the end keep a half-written line from matching, which could otherwise
  // yield a port with digits missing.
  const std::regex listening("^listening on http://127\\.0\\.0\\.1:(\\d+)/\n");
  // Ended takes 50 milliseconds a round while the program runs, so 1200 rounds give it about a
  // minute; a program that exits early ends the wait at once.
  for (int i = 0; i < 1200 && port == 0 && !serve.Ended(); ++i) {
    std::smatch match;
    const std::string err = serve.Err();
    if (std::regex_search(err, match, listening)) port = std::stoi(match[1]);
  }
  ASSERT_NE(port, 0) << "serve did not listen: " << serve.Err();
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(60, 0);

  // "Collect now", as the page's form sends it.
  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  std::smatch csrf;
  // The form's token has to come from a page served by this very process; the POST below sends it
  // back along with an Origin of the same address.
  ASSERT_TRUE(std::regex_search(page->body, csrf,
                                std::regex("name=\"csrf\" value=\"([^\"]+)\"")))
      << page->body;
  // Cut down to the whole second, so a success stamped later within that same second still counts
  // as not before it.
  const long long asked =
      std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count();
  const auto collect = client.Post(
      "/collect", {{"Origin", "http://127.0.0.1:" + std::to_string(port)}},
      "csrf=" + csrf[1].str(), "application/x-www-form-urlencoded");
  ASSERT_TRUE(collect);
  ASSERT_EQ(collect->status, 303) << collect->body;
  std::string metrics;
  for (int i = 0; i < 1200; ++i) {
    const auto answer = client.Get("/metrics");
    ASSERT_TRUE(answer);
    metrics = answer->body;
    // The newline in front and the space behind match only the sample's own line, not the HELP or
    // TYPE line that names the metric too. If it never appears, the check of the figures below
    // fails on the missing name.
    if (metrics.find("\ntorvalin_last_collection_failures ") !=
        std::string::npos) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const long long ended =
      std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::map<std::string, double> samples = Samples(metrics);

  // promtool's lint of the text.
  const std::string metrics_file = folder.Write("metrics.txt", metrics);
  // A shell is used for the redirection, as promtool reads the metrics from standard input. The
  // paths go in as $0 and $1 rather than inside the script, so the shell doesn't parse them.
  const ProcessResult lint = RunProcess(
      "/bin/sh",
      {"-c", "\"$0\" check metrics < \"$1\"", TORVALIN_PROMTOOL, metrics_file});
  EXPECT_EQ(lint.exit_code, 0) << lint.out << lint.err << metrics;

  // The figures of /metrics are the report's and the CSV file's.
  const auto year_report = client.Get("/api/report?by=year");
  const auto month_report = client.Get("/api/report?by=month");
  const auto readings = client.Get("/readings.csv");
  ASSERT_TRUE(year_report && month_report && readings);
  const nlohmann::json years = nlohmann::json::parse(year_report->body);
  const nlohmann::json months = nlohmann::json::parse(month_report->body);
  std::smatch last_row;
  // The $ ties the match to the end of the body, so the groups hold the year, month, day and value
  // of the last row.
  ASSERT_TRUE(std::regex_search(
      readings->body, last_row,
      std::regex("(\\d{4})-(\\d\\d)-(\\d\\d);([0-9.]+)\r\n$")))
      << readings->body;
  const sys_days last_day = std::chrono::year(std::stoi(last_row[1])) /
                            std::stoi(last_row[2]) / std::stoi(last_row[3]);
  // The file written above stops at three days ago, so a later last row can only have come from
  // the meter.
  EXPECT_GT(last_day, today - days(3)) << "the collection added readings";
  const nlohmann::json& month = months["periods"].back();
  struct Figure {
    std::string metric;
    double expected;
  };
  // The timestamp expected is the start of the last reading's day in UTC: 2024-03-01 is day 19783
  // of the epoch, times 86400 gives 1709251200.
  const Figure figures[] = {
      {"torvalin_meter_reading", std::stod(last_row[4])},
      {"torvalin_last_reading_timestamp_seconds",
       double(std::chrono::duration_cast<std::chrono::seconds>(
                  last_day.time_since_epoch())
                  .count())},
      {"torvalin_use_total", years["total"]["use"].get<double>()},
      {"torvalin_month_use", month["use"].get<double>()},
      {"torvalin_month_cost", month["cost"].get<double>()},
      {"torvalin_last_collection_failures", 0},
  };
  for (const Figure& figure : figures) {
    ASSERT_TRUE(samples.contains(figure.metric)) << figure.metric << metrics;
    EXPECT_DOUBLE_EQ(samples.at(figure.metric), figure.expected)
        << figure.metric;
  }
  EXPECT_DOUBLE_EQ(samples.at("torvalin_meter_reading"), 1523.75);
  // Its exact value can't be known beforehand, so it is left out of the table and held between the
  // moments taken before the request and after the wait.
  const double success =
      samples.at("torvalin_last_collection_success_timestamp_seconds");
  EXPECT_GE(success, double(asked));
  EXPECT_LE(success, double(ended));
  // Six figures and the success time make seven samples; a metric added to /metrics fails here
  // until this test checks it as well.
  EXPECT_EQ(samples.size(), std::size(figures) + 1) << metrics;

  // Prometheus of its own: this one target, scraped every second, its
  // store in the test's folder.
  const int prometheus_port = FreeLoopbackPort();
  ASSERT_NE(prometheus_port, 0);
  const std::string target = "127.0.0.1:" + std::to_string(port);
  const std::string prometheus_config = folder.Write(
      "prometheus.yml",
      "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
      "scrape_configs:\n  - job_name: torvalin\n    static_configs:\n"
      "      - targets: ['" +
          target + "']\n");
  Background prometheus(
      TORVALIN_PROMETHEUS,
      {"--config.file=" + prometheus_config,
       "--storage.tsdb.path=" + folder.Path("tsdb"),
       "--web.listen-address=127.0.0.1:" + std::to_string(prometheus_port)},
      folder.Path("prometheus.err"));
  httplib::Client api("127.0.0.1", prometheus_port);
  api.set_read_timeout(60, 0);
  // Its only target, once it has been scraped.
  std::string health;
  nlohmann::json active;
  // Each unsuccessful round takes 50 milliseconds in Ended and 50 in the sleep, so 2400 rounds
  // allow about four minutes. Requests that fail while Prometheus is still starting are simply
  // tried again.
  for (int i = 0; i < 2400 && health != "up" && !prometheus.Ended(); ++i) {
    const auto targets = api.Get("/api/v1/targets");
    if (targets && targets->status == 200) {
      active = nlohmann::json::parse(targets->body)["data"]["activeTargets"];
      if (!active.empty()) health = active[0]["health"];
    }
    if (health != "up") {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ASSERT_EQ(health, "up") << active << prometheus.Err();
  ASSERT_EQ(active.size(), 1u) << active;
  EXPECT_EQ(active[0]["labels"]["instance"], target);
  EXPECT_EQ(active[0]["scrapeUrl"], "http://" + target + "/metrics");

  for (const auto& [metric, sample] : samples) {
    const auto answer = api.Get("/api/v1/query?query=" + metric);
    ASSERT_TRUE(answer) << metric;
    ASSERT_EQ(answer->status, 200) << answer->body;
    const nlohmann::json result =
        nlohmann::json::parse(answer->body)["data"]["result"];
    // One series for each name: a second would mean that the metric carries labels which tell
    // samples apart. The job and instance labels are added by Prometheus from its configuration.
    ASSERT_EQ(result.size(), 1u) << metric << answer->body;
    EXPECT_EQ(result[0]["metric"]["job"], "torvalin");
    EXPECT_EQ(result[0]["metric"]["instance"], target);
    // The API gives a value as a pair of time and text, so the number is the second element and
    // has to be parsed.
    EXPECT_DOUBLE_EQ(std::stod(result[0]["value"][1].get<std::string>()),
                     sample)
        << metric;
  }
}

}  // namespace
}  // namespace torvalin::testing
