// A long first run killed with SIGKILL part-way through keeps the days it
// fetched: it saves its table on the way, and the next run fetches only the
// days it lacks. Without those saves a first run of years lost every day
// to a kill before its end, and the next one fetched them all again.
//
// The test's meter answers the first days and then holds the next request
// until the run is killed, so the kill always falls inside the run, after
// the days the test waits to see saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calendar/calendar.h"
#include "collection/collection_run.h"
#include "loopback/loopback_server.h"
#include "support/temp_folder.h"
#include "table/csv_table.h"

namespace torvalin {
namespace {

using testing::TempFolder;

constexpr char kLogFolder[] = "/fileserver/log/message/";
constexpr int kAnsweredDays = 5;

// Answers the first kAnsweredDays requests, then holds each one until its
// client goes, and once released answers every request again.
class HoldingMeter {
 public:
  HoldingMeter()
      : server_(
            [this](loopback::Connection& connection) { Serve(connection); }) {}

  std::string FolderUrl() const { return server_.BaseUrl() + kLogFolder; }
  void Release() { released_ = true; }
  std::vector<std::string> targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }

 private:
  void Serve(loopback::Connection& connection) {
    const std::string head =
        connection.ReadRequestHead(std::chrono::seconds(10));
    const std::size_t blank = head.find(' ');
    if (blank == std::string::npos) return;
    std::size_t asked;
    {
      std::lock_guard lock(mutex_);
      targets_.push_back(
          head.substr(blank + 1, head.find(' ', blank + 1) - blank - 1));
      asked = targets_.size();
    }
    if (asked > kAnsweredDays && !released_) {
      connection.WaitForPeerClose(std::chrono::minutes(2));
      return;
    }
    const std::string body = "12:00:00.000 Value: 12.5 Error: no error\r\n";
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
  }

  std::mutex mutex_;
  std::vector<std::string> targets_;
  std::atomic<bool> released_{false};
  loopback::LoopbackServer server_;  // last: stops before the rest goes
};

// The rows of the CSV file at |path| (its lines less the header); -1 while
// there is none.
int SavedRows(const std::string& path) {
  const std::string bytes = testing::ReadBytes(path);
  if (bytes.empty()) return -1;
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) - 1;
}

TEST(CutRunTest, KilledLongFirstRunKeepsItsDaysAndTheNextRunSkipsThem) {
  HoldingMeter meter;
  TempFolder folder;
  RunSettings settings;
  settings.url = meter.FolderUrl();
  settings.day_count = "3650";
  settings.download_folder = folder.Path("logs/");
  settings.csv_file = folder.Path("Values.csv");
  RunEnvironment environment;
  environment.clock = [] {
    return LocalDateTime{
        .day = Day(std::chrono::year(2024) / std::chrono::March / 5),
        .time_of_day = std::chrono::hours(10)};
  };
  // Due after every day: the test does not wait minutes for the first save.
  environment.save_interval = std::chrono::milliseconds(0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      CsvTable table;
      DownloadLogfiles(settings, table, environment);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  // The days the meter answered are saved while the run waits for the next,
  // whose request the meter holds: the kill comes once it has that request,
  // so that the first run's requests are all counted before the next run's.
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while ((SavedRows(settings.csv_file) < kAnsweredDays ||
          meter.targets().size() <= static_cast<std::size_t>(kAnsweredDays)) &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the kill";
  ASSERT_EQ(SavedRows(settings.csv_file), kAnsweredDays)
      << testing::ReadBytes(settings.csv_file);
  meter.Release();
  const std::size_t asked_by_the_first_run = meter.targets().size();

  // The next run finds the saved days present and asks only for the others.
  std::vector<DayOutcome> outcomes;
  environment.on_day = [&](const DayOutcome& outcome) {
    outcomes.push_back(outcome);
  };
  environment.stop_requested = [&] { return outcomes.size() >= 8; };
  CsvTable table;
  DownloadLogfiles(settings, table, environment);

  ASSERT_EQ(outcomes.size(), 8u);
  std::vector<std::string> expected_targets;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(DateText(outcomes[i].day));
    const bool kept = i < static_cast<std::size_t>(kAnsweredDays);
    EXPECT_EQ(outcomes[i].kind,
              kept ? DayOutcome::Kind::kPresent : DayOutcome::Kind::kFetched);
    if (!kept) {
      expected_targets.push_back(std::string(kLogFolder) + "log_" +
                                 DateText(outcomes[i].day) + ".txt");
    }
  }
  EXPECT_EQ(DateText(outcomes.front().day), "2014-03-08");
  const std::vector<std::string> targets = meter.targets();
  EXPECT_EQ(std::vector<std::string>(
                targets.begin() + static_cast<long>(asked_by_the_first_run),
                targets.end()),
            expected_targets);
  EXPECT_EQ(SavedRows(settings.csv_file), 8);
}

}  // namespace
}  // namespace torvalin
