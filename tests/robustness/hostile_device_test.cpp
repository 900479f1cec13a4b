// A device that misbehaves on one day of a run: whatever it does, that
// day's download fails within the time limits and leaves no file, and the
// run goes on with the next day and saves the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "collection/collection_run.h"
#include "loopback/loopback_server.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using namespace std::chrono_literals;
using loopback::Connection;
using testing::TempFolder;

constexpr char kLogFolder[] = "/fileserver/log/message/";
constexpr char kHostileDay[] = "2024-03-03";

std::string LogOf(const std::string& date) {
  return date + "T12:00:00.000 Value: 12.5 Error: no error\r\n";
}

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// What the device does on the hostile day once it has read the request.
using Misbehaviour = std::function<void(Connection&)>;

// Sends |bytes| one at a time, one every |interval|, until the client
// gives up or the bytes run out.
void Trickle(Connection& connection, std::string_view bytes,
             std::chrono::milliseconds interval) {
  for (char c : bytes) {
    if (!connection.Send(std::string_view(&c, 1))) return;
    if (connection.WaitForPeerClose(interval)) return;
  }
}

// Sends |head| and then |repeated| again and again until the client gives
// up.
void Endless(Connection& connection, std::string_view head,
             std::string_view repeated) {
  if (!connection.Send(head)) return;
  while (connection.Send(repeated)) {
  }
}

// Sends |bytes| and then nothing more until the client gives up.
void SendAndStall(Connection& connection, std::string_view bytes) {
  connection.Send(bytes);
  connection.WaitForPeerClose(60s);
}

// The meter on the loopback: every day's log is served, except that the
// hostile days get |misbehaviour|. Records the request targets.
class MisbehavingMeter {
 public:
  explicit MisbehavingMeter(Misbehaviour misbehaviour,
                            std::set<std::string> hostile_days = {kHostileDay})
      : misbehaviour_(std::move(misbehaviour)),
        hostile_days_(std::move(hostile_days)),
        server_([this](Connection& connection) { Serve(connection); }) {}

  std::string FolderUrl() const { return server_.BaseUrl() + kLogFolder; }

  std::vector<std::string> targets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
  }

 private:
  void Serve(Connection& connection) {
    const std::string head = connection.ReadRequestHead(10s);
    const size_t start = head.find(' ') + 1;
    const std::string target =
        head.substr(start, head.find(' ', start) - start);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      targets_.push_back(target);
    }
    const std::string prefix = std::string(kLogFolder) + "log_";
    const std::string date = target.substr(prefix.size(), 10);
    if (hostile_days_.count(date) != 0) {
      misbehaviour_(connection);
    } else {
      connection.Send(Ok(LogOf(date)));
    }
  }

  Misbehaviour misbehaviour_;
  const std::set<std::string> hostile_days_;
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
  loopback::LoopbackServer server_;  // last: stops before the rest goes
};

struct HostileCase {
  const char* name;
  Misbehaviour misbehaviour;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Limits short enough for a test. The stall limit asks for one byte a
// second, more than the trickling device sends.
DownloadOptions ShortLimits() {
  DownloadOptions options;
  options.connect_timeout = 2s;
  options.stall_timeout = 2s;
  options.total_timeout = 4s;
  return options;
}

LocalDateTime March5() {
  return {.day = Day(std::chrono::year(2024) / std::chrono::March / 5),
          .time_of_day = std::chrono::hours(10)};
}

// The sorted names in |folder|; none when it does not exist.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A run over the |day_count| days before 5 March 2024, into a folder of its
// own.
struct ShortRun {
  explicit ShortRun(const std::string& url, const char* day_count = "3") {
    settings.url = url;
    settings.day_count = day_count;
    settings.download_folder = folder.Path("logs/");
    settings.csv_file = folder.Path("Values.csv");
    environment.clock = March5;
    environment.download = ShortLimits();
    environment.on_day = [this](const DayOutcome& day) {
      outcomes.push_back(day);
    };
  }

  void Go() { DownloadLogfiles(settings, table, environment); }

  TempFolder folder;
  RunSettings settings;
  RunEnvironment environment;
  CsvTable table;
  std::vector<DayOutcome> outcomes;
};

class HostileDeviceTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDeviceTest, DayFailsWithoutAFileAndTheRunGoesOn) {
  MisbehavingMeter meter(GetParam().misbehaviour);
  ShortRun run(meter.FolderUrl());
  run.Go();
  const std::vector<DayOutcome>& outcomes = run.outcomes;
  const RunSettings& settings = run.settings;

  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].kind, DayOutcome::Kind::kFetched);
  EXPECT_EQ(DateText(outcomes[1].day), kHostileDay);
  EXPECT_EQ(outcomes[1].kind, DayOutcome::Kind::kFailed);
  EXPECT_EQ(outcomes[2].kind, DayOutcome::Kind::kFetched);
  const std::string expected_csv =
      "Date;Value\r\n2024-03-02;12.50\r\n2024-03-04;12.50\r\n";
  EXPECT_EQ(testing::ReadBytes(settings.csv_file), expected_csv);
  // The two good days' files and nothing else: no file of the failed day,
  // no temporary file left over.
  EXPECT_EQ(
      FilesIn(settings.download_folder),
      (std::vector<std::string>{"log_2024-03-02.txt", "log_2024-03-04.txt"}));
  // One request a day: nothing was asked twice.
  EXPECT_EQ(meter.targets().size(), 3u);
}

const std::string kAnswer = Ok(LogOf(kHostileDay));

INSTANTIATE_TEST_SUITE_P(
    Misbehaviours, HostileDeviceTest,
    ::testing::Values(
        // Slower than the one byte a second that the stall limit asks for.
        HostileCase{"HeaderOneByteEvery1500ms",
                    [](Connection& c) { Trickle(c, kAnswer, 1500ms); }},
        HostileCase{"StallInsideTheHeader",
                    [](Connection& c) {
                      SendAndStall(c, "HTTP/1.1 200 OK\r\nContent-Le");
                    }},
        HostileCase{"ContinueThenStall",
                    [](Connection& c) {
                      SendAndStall(c, "HTTP/1.1 100 Continue\r\n\r\n");
                    }},
        HostileCase{"EndlessHeaderFields",
                    [](Connection& c) {
                      Endless(c, "HTTP/1.1 200 OK\r\n",
                              "X-Filler: " + std::string(500, 'a') + "\r\n");
                    }},
        HostileCase{"EndlessHeaderLine",
                    [](Connection& c) {
                      Endless(c, "HTTP/1.1 200 OK\r\nX-Filler: ",
                              std::string(4096, 'a'));
                    }},
        HostileCase{"EndlessContinueAnswers",
                    [](Connection& c) {
                      Endless(c, "", "HTTP/1.1 100 Continue\r\n\r\n");
                    }},
        // Fast enough for the stall limit, but never done: the total limit
        // ends it.
        HostileCase{"EndlessBodyAtSpeed",
                    [](Connection& c) {
                      if (!c.Send("HTTP/1.1 200 OK\r\n\r\n")) return;
                      while (c.Send(std::string(64, 'v')) &&
                             !c.WaitForPeerClose(100ms)) {
                      }
                    }},
        HostileCase{"ChunkSizeNotHex",
                    [](Connection& c) {
                      c.Send(
                          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked"
                          "\r\n\r\n5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n");
                    }},
        HostileCase{"ChunkSizeNegative",
                    [](Connection& c) {
                      c.Send(
                          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked"
                          "\r\n\r\n-5\r\nhello\r\n0\r\n\r\n");
                    }},
        HostileCase{"ChunkSizeOverflowing",
                    [](Connection& c) {
                      c.Send(
                          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked"
                          "\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\nhello\r\n");
                    }},
        HostileCase{"ChunkLongerThanItsSize",
                    [](Connection& c) {
                      c.Send(
                          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked"
                          "\r\n\r\n5\r\nhello, world\r\n0\r\n\r\n");
                    }},
        HostileCase{"StatusLineWithoutCode",
                    [](Connection& c) {
                      c.Send("HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nok");
                    }},
        HostileCase{"BinaryGarbage",
                    [](Connection& c) {
                      c.Send(
                          std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc"
                                      "\x03\x03\x00\xff\r\n\r\n",
                                      16));
                    }},
        HostileCase{"ClosesAtOnce", [](Connection&) {}},
        HostileCase{"ResetsAtOnce", [](Connection& c) { c.Reset(); }},
        HostileCase{"ResetsInsideTheHeader",
                    [](Connection& c) {
                      c.Send("HTTP/1.1 200 OK\r\nContent-");
                      c.Reset();
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that holds every download until a time limit ends it would
// hold a run of weeks for hours: after three such days in a row the run
// asks for none of the days left. A day that ends otherwise starts the
// count afresh.
struct TimeLimitCase {
  const char* name;
  Misbehaviour misbehaviour;
  std::set<std::string> hostile_days;
  // Per day of the five, oldest first: 'f' fetched, 'x' a failed download,
  // 'n' failed without being asked for.
  std::string outcomes;
};

void PrintTo(const TimeLimitCase& c, std::ostream* os) { *os << c.name; }

class TimeLimitRunTest : public ::testing::TestWithParam<TimeLimitCase> {};

TEST_P(TimeLimitRunTest, ThreeTimeLimitsInARowEndTheRequests) {
  const TimeLimitCase& c = GetParam();
  MisbehavingMeter meter(c.misbehaviour, c.hostile_days);
  ShortRun run(meter.FolderUrl(), "5");
  run.Go();

  const std::vector<std::string> days = {
      "2024-02-29", "2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04"};
  ASSERT_EQ(run.outcomes.size(), days.size());
  std::vector<std::string> asked;
  std::string rows = "Date;Value\r\n";
  for (size_t d = 0; d < days.size(); ++d) {
    SCOPED_TRACE(days[d]);
    const DayOutcome& day = run.outcomes[d];
    EXPECT_EQ(DateText(day.day), days[d]);
    if (c.outcomes[d] != 'n') {
      asked.push_back(std::string(kLogFolder) + "log_" + days[d] + ".txt");
    }
    if (c.outcomes[d] == 'f') {
      EXPECT_EQ(day.kind, DayOutcome::Kind::kFetched);
      rows += days[d] + ";12.50\r\n";
      continue;
    }
    EXPECT_EQ(day.kind, DayOutcome::Kind::kFailed);
    const std::string not_tried =
        "not tried: the device timed out three times in a row";
    if (c.outcomes[d] == 'n') {
      EXPECT_EQ(day.message, not_tried);
    } else {
      // A day that was asked for says why its download failed.
      EXPECT_NE(day.message, not_tried);
      EXPECT_FALSE(day.message.empty());
    }
  }
  EXPECT_EQ(meter.targets(), asked);
  EXPECT_EQ(testing::ReadBytes(run.settings.csv_file), rows);
}

const std::set<std::string> kEveryDay = {
    "2024-02-29", "2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04"};

INSTANTIATE_TEST_SUITE_P(
    Devices, TimeLimitRunTest,
    ::testing::Values(
        TimeLimitCase{"StallsOnEveryDay",
                      [](Connection& c) { SendAndStall(c, "HTTP/1.1 200 OK"); },
                      kEveryDay, "xxxnn"},
        // Two bytes a second pass the stall limit; the total limit ends
        // each day.
        TimeLimitCase{"DripsOnEveryDay",
                      [](Connection& c) { Trickle(c, kAnswer, 500ms); },
                      kEveryDay, "xxxnn"},
        TimeLimitCase{"StallsNotInARow",
                      [](Connection& c) { SendAndStall(c, "HTTP/1.1 200 OK"); },
                      {"2024-02-29", "2024-03-01", "2024-03-03", "2024-03-04"},
                      "xxfxx"},
        // A download that fails otherwise breaks the row as well: here the
        // device closes the connection at once on the middle day.
        TimeLimitCase{
            "StallsAroundAClose",
            [calls = std::make_shared<std::atomic<int>>(0)](Connection& c) {
              if (++*calls != 3) SendAndStall(c, "HTTP/1.1 200 OK");
            },
            kEveryDay, "xxxxx"}),
    [](const auto& info) { return std::string(info.param.name); });

// A device without TLS behind an "https" URL: every day fails, none leaves
// a file, and the run still saves its table.
class TlsLessDeviceTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(TlsLessDeviceTest, EveryDayFailsAndTheRunEnds) {
  loopback::LoopbackServer device([](Connection& connection) {
    // The client's TLS greeting is no request head: take what comes.
    connection.ReadRequestHead(300ms);
    GetParam().misbehaviour(connection);
  });
  ShortRun run("https://127.0.0.1:" + std::to_string(device.port()) +
               kLogFolder);
  run.Go();
  ASSERT_EQ(run.outcomes.size(), 3u);
  for (const DayOutcome& day : run.outcomes) {
    EXPECT_EQ(day.kind, DayOutcome::Kind::kFailed) << DateText(day.day);
  }
  EXPECT_EQ(testing::ReadBytes(run.settings.csv_file), "Date;Value\r\n");
  EXPECT_EQ(FilesIn(run.settings.download_folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TlsLessDeviceTest,
    ::testing::Values(
        HostileCase{"PlainHttpAnswer",
                    [](Connection& c) { c.Send(Ok(LogOf(kHostileDay))); }},
        HostileCase{"SilentUntilTheClientGivesUp",
                    [](Connection& c) { c.WaitForPeerClose(60s); }},
        HostileCase{"ClosesAfterTheGreeting", [](Connection&) {}},
        HostileCase{"ResetsAfterTheGreeting",
                    [](Connection& c) { c.Reset(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvalin
