// "Collect now" alone: the lines and the outcome that a run of the job
// gives its listeners, one run at a time, against the tests' own meter on
// 127.0.0.1.
#include "dashboard/collection_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "loopback/loopback_server.h"
#include "platform/file_lock.h"
#include "support/meter_server.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

// Today is March 6, 2024: a run of two days asks for March 4 and 5.
RunEnvironment Environment() {
  RunEnvironment environment;
  environment.clock = [] {
    return LocalDateTime{std::chrono::sys_days{std::chrono::year{2024} / 3 / 6},
                         std::chrono::hours{12}};
  };
  environment.decimal_separator = ",";
  return environment;
}

// Every line of the job's latest run and its end, as a listener that asks
// again after each answer hears them.
JobProgress UntilEnded(CollectionJob& job) {
  JobProgress heard;
  for (;;) {
    JobProgress progress =
        job.Progress(heard.lines.size(), std::chrono::seconds(60));
    heard.lines.insert(heard.lines.end(), progress.lines.begin(),
                       progress.lines.end());
    progress.lines = heard.lines;
    heard = progress;
    if (!heard.running) return heard;
  }
}

// A meter that has no log file at all.
loopback::LoopbackServer::Handler NotFound() {
  return [](loopback::Connection& connection) {
    connection.ReadRequestHead(std::chrono::seconds(5));
    connection.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  };
}

class CollectionJobTest : public ::testing::Test {
 protected:
  RunSettings Settings(const std::string& url,
                       const std::string& day_count = "2") {
    return {url, day_count, folder_.Path(""), csv_};
  }

  torvalin::testing::TempFolder folder_;
  const std::string csv_ = folder_.Path("Werte.csv");
  torvalin::testing::MeterServer meter_;
  loopback::LoopbackServer missing_{NotFound()};
};

TEST_F(CollectionJobTest, ARunGivesADayLineEachAndItsOutcome) {
  struct Case {
    const char* name;
    std::string url;
    std::string day_count;
    std::string csv;  // the CSV file before the run; "" for none
    std::vector<std::string> lines;
    std::string outcome;
    long long failed_days;
  };
  const std::vector<Case> cases = {
      {"every day fetched",
       meter_.FolderUrl(),
       "2",
       "",
       {"2024-03-04  fetched  12,50", "2024-03-05  fetched  12,50"},
       "Collection finished.",
       0},
      {"a day already in the file is present",
       meter_.FolderUrl(),
       "2",
       "Date;Value\r\n2024-03-04;10,00\r\n",
       {"2024-03-04  present", "2024-03-05  fetched  12,50"},
       "Collection finished.",
       0},
      {"a day the meter has no file for failed, saying why",
       missing_.BaseUrl() + "/",
       "1",
       "",
       {"2024-03-05  failed  HTTP 404 Not Found"},
       "Collection finished, 1 day failed.",
       1},
      {"days the meter has no file for failed, counted",
       missing_.BaseUrl() + "/",
       "2",
       "",
       {"2024-03-04  failed  HTTP 404 Not Found",
        "2024-03-05  failed  HTTP 404 Not Found"},
       "Collection finished, 2 days failed.",
       2},
      {"a run that cannot start gives its failure",
       meter_.FolderUrl(),
       "two",
       "",
       {},
       "'two' is not a valid integer value.",
       0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(torvalin::testing::FsPath(csv_));
    if (!c.csv.empty()) torvalin::testing::WriteBytes(csv_, c.csv);
    CollectionJob job(Settings(c.url, c.day_count), Environment());
    ASSERT_TRUE(job.Start()) << c.name;
    const JobProgress ended = UntilEnded(job);
    EXPECT_EQ(ended.run, 1) << c.name;
    EXPECT_EQ(ended.lines, c.lines) << c.name;
    EXPECT_EQ(ended.line_count, c.lines.size()) << c.name;
    EXPECT_EQ(ended.outcome, c.outcome) << c.name;
    EXPECT_EQ(ended.failed_days, c.failed_days) << c.name;
    // Only a run without fault is a success.
    EXPECT_EQ(ended.success_time.has_value(),
              c.outcome == "Collection finished.")
        << c.name;
  }
}

TEST_F(CollectionJobTest, OneRunAtATimeEachHeardFromAnyLine) {
  std::atomic<int> finished = 0;
  CollectionJob job(Settings(meter_.FolderUrl()), Environment(),
                    [&finished] { ++finished; });
  {
    // Another run holds the CSV file: the job says so and waits.
    const FileLock other(csv_ + ".lock", {});
    ASSERT_TRUE(other.held());
    ASSERT_TRUE(job.Start());
    const JobProgress waiting = job.Progress(0, std::chrono::seconds(60));
    EXPECT_TRUE(waiting.running);
    EXPECT_EQ(waiting.lines,
              std::vector<std::string>{"waiting for the other run on " + csv_ +
                                       " to end"});
    EXPECT_FALSE(job.Start());  // the waiting run is still the one
  }
  const JobProgress first = UntilEnded(job);
  EXPECT_EQ(first.lines,
            (std::vector<std::string>{
                "waiting for the other run on " + csv_ + " to end",
                "2024-03-04  fetched  12,50", "2024-03-05  fetched  12,50"}));
  EXPECT_EQ(finished.load(), 1);

  // A listener that has heard the first line is given the rest.
  const JobProgress rest = job.Progress(1, std::chrono::seconds(0));
  EXPECT_EQ(rest.lines.size(), 2u);
  EXPECT_EQ(rest.line_count, 3u);
  EXPECT_EQ(rest.lines.front(), "2024-03-04  fetched  12,50");

  // The next run starts afresh: both days are in the file now.
  ASSERT_TRUE(job.Start());
  const JobProgress second = UntilEnded(job);
  EXPECT_EQ(second.run, 2);
  EXPECT_EQ(second.lines, (std::vector<std::string>{"2024-03-04  present",
                                                    "2024-03-05  present"}));
  EXPECT_EQ(second.outcome, "Collection finished.");
  EXPECT_EQ(finished.load(), 2);
}

}  // namespace
}  // namespace torvalin
