#include "collection/collection_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "loopback/loopback_server.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

constexpr char kLogFolder[] = "/fileserver/log/message/";

// Stands in for the meter: answers 200 with the log of every file it has
// been given and 404 for anything else, and records each request target.
class LoadingServer {
 public:
  LoadingServer()
      : server_(
            [this](loopback::Connection& connection) { Serve(connection); }) {}

  // The log body served at kLogFolder + "log_<date_text>.txt".
  void AddLog(const std::string& date_text, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[std::string(kLogFolder) + "log_" + date_text + ".txt"] = body;
  }

  std::vector<std::string> targets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
  }

  std::string FolderUrl() const { return server_.BaseUrl() + kLogFolder; }
  std::string BaseUrl() const { return server_.BaseUrl(); }

 private:
  void Serve(loopback::Connection& connection) {
    const std::string head =
        connection.ReadRequestHead(std::chrono::seconds(10));
    // "GET <target> HTTP/1.1"
    const std::string request_line = head.substr(0, head.find("\r\n"));
    const std::size_t first_blank = request_line.find(' ');
    const std::size_t last_blank = request_line.rfind(' ');
    if (first_blank == std::string::npos || last_blank <= first_blank) return;
    const std::string target =
        request_line.substr(first_blank + 1, last_blank - first_blank - 1);

    std::string answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    {
      std::lock_guard<std::mutex> lock(mutex_);
      targets_.push_back(target);
      const auto file = files_.find(target);
      if (file != files_.end()) {
        answer = "HTTP/1.1 200 OK\r\nContent-Length: " +
                 std::to_string(file->second.size()) + "\r\n\r\n" +
                 file->second;
      }
    }
    connection.Send(answer);
  }

  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> targets_;
  loopback::LoopbackServer server_;  // last: stops before the rest goes
};

LocalDateTime At(int year, unsigned month, unsigned day, int hour = 10) {
  return {.day = Day(std::chrono::year(year) / std::chrono::month(month) /
                     std::chrono::day(day)),
          .time_of_day = std::chrono::hours(hour)};
}

// The dates from |from| on, |count| of them, as "yyyy-mm-dd".
std::vector<std::string> Dates(const LocalDateTime& from, int count) {
  std::vector<std::string> dates;
  for (int i = 0; i < count; ++i)
    dates.push_back(DateText(DaysBefore(from.day, -i)));
  return dates;
}

std::string LogLine(const std::string& value) {
  return "12:00:00.000 Value: " + value + " Error: no error\r\n";
}

// A run against a LoadingServer on 5 March 2024, into a folder of its own.
class CollectionRunTest : public ::testing::Test {
 protected:
  CollectionRunTest() {
    settings_.url = server_.FolderUrl();
    settings_.day_count = "30";
    settings_.download_folder = folder_.Path("logs/");
    settings_.csv_file = folder_.Path("values.csv");
    environment_.clock = [] { return At(2024, 3, 5); };
    environment_.decimal_separator = ",";
    environment_.on_day = [this](const DayOutcome& outcome) {
      outcomes_.push_back(outcome);
    };
  }

  void Run() { DownloadLogfiles(settings_, table_, environment_); }

  // The targets asked for when the run fetches |dates|, in order.
  static std::vector<std::string> Targets(
      const std::vector<std::string>& dates) {
    std::vector<std::string> targets;
    for (const std::string& date : dates) {
      targets.push_back(std::string(kLogFolder) + "log_" + date + ".txt");
    }
    return targets;
  }

  bool CsvExists() const { return std::filesystem::exists(settings_.csv_file); }
  std::string Csv() const { return ReadBytes(settings_.csv_file); }

  TempFolder folder_;
  LoadingServer server_;
  RunSettings settings_;
  RunEnvironment environment_;
  CsvTable table_;
  std::vector<DayOutcome> outcomes_;
};

TEST_F(CollectionRunTest, FetchesEachOfTheDaysBeforeTodayOldestFirst) {
  struct {
    const char* day_count;
    const char* separator;
  } const cases[] = {{" 30", ","}, {"$1E", "."}, {"0x1E", ","}};
  const std::vector<std::string> dates = Dates(At(2024, 2, 4), 30);
  ASSERT_EQ(dates.back(), "2024-03-04");
  for (std::size_t d = 0; d < dates.size(); ++d) {
    server_.AddLog(dates[d], "08:00:00 Start\r\n" + LogLine("1.0") +
                                 LogLine(std::to_string(d) + ".25") +
                                 "09:00:00 Value: 7 Error: timeout\r\n");
  }

  std::size_t requests_before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day_count);
    std::filesystem::remove(settings_.csv_file);
    outcomes_.clear();
    settings_.day_count = c.day_count;
    environment_.decimal_separator = c.separator;
    Run();

    const std::vector<std::string> targets = server_.targets();
    EXPECT_EQ(std::vector<std::string>(targets.begin() + requests_before,
                                       targets.end()),
              Targets(dates));
    requests_before = targets.size();

    std::string expected = "Date;Value\r\n";
    for (std::size_t d = 0; d < dates.size(); ++d) {
      expected += dates[d] + ";" + std::to_string(d) + c.separator + "25\r\n";
    }
    EXPECT_EQ(Csv(), expected);
    EXPECT_EQ(table_.Text(), expected);
    ASSERT_EQ(outcomes_.size(), dates.size());
    EXPECT_EQ(DateText(outcomes_.front().day), "2024-02-04");
    EXPECT_EQ(outcomes_.front().kind, DayOutcome::Kind::kFetched);
    EXPECT_EQ(outcomes_.back().value, 29.25L);
    // The downloaded files stay.
    EXPECT_EQ(ReadBytes(settings_.download_folder + "log_2024-03-04.txt"),
              "08:00:00 Start\r\n" + LogLine("1.0") + LogLine("29.25") +
                  "09:00:00 Value: 7 Error: timeout\r\n");
  }
}

TEST_F(CollectionRunTest, PresentDaysGetNoRequestAndFailedDaysNoRow) {
  const std::string loaded =
      "Date;Value\r\n"
      "2024-02-10;5,00\r\n"
      "read by hand on 2024-02-20, see notebook\r\n";
  folder_.Write("values.csv", loaded);
  server_.AddLog("2024-03-01", "");  // an empty answer still gives a row

  Run();

  std::vector<std::string> asked;
  for (const std::string& date : Dates(At(2024, 2, 4), 30)) {
    if (date != "2024-02-10" && date != "2024-02-20") asked.push_back(date);
  }
  EXPECT_EQ(server_.targets(), Targets(asked));
  EXPECT_EQ(Csv(), loaded + "2024-03-01;0,00\r\n");

  int present = 0, fetched = 0, failed = 0;
  for (const DayOutcome& outcome : outcomes_) {
    switch (outcome.kind) {
      case DayOutcome::Kind::kPresent:
        ++present;
        break;
      case DayOutcome::Kind::kFetched:
        ++fetched;
        break;
      case DayOutcome::Kind::kFailed:
        ++failed;
        break;
    }
  }
  EXPECT_EQ(present, 2);
  EXPECT_EQ(fetched, 1);
  EXPECT_EQ(failed, 27);
  // Only the day that was fetched left a file.
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(settings_.download_folder)) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{"log_2024-03-01.txt"});
}

std::string NotAFloat(const std::string& text) {
  return "'" + text + "' is not a valid floating point value";
}

struct BadValueCase {
  const char* name;
  std::string log;      // the bad day's log
  std::string message;  // of the day and of the run
};

void PrintTo(const BadValueCase& c, std::ostream* os) { *os << c.name; }

class BadValueRunTest : public CollectionRunTest,
                        public ::testing::WithParamInterface<BadValueCase> {};

// A day whose value does not convert fails as a failed download does and
// holds up no other day; the run saves, then throws the first such day's
// failure.
TEST_P(BadValueRunTest, DayFailsWithItsMessageAndTheOtherDaysAreCollected) {
  const std::string loaded = "Date;Value\r\n2024-01-01;1,00\r\n";
  folder_.Write("values.csv", loaded);
  settings_.day_count = "5";  // 2024-02-29 to 2024-03-04
  server_.AddLog("2024-02-29", LogLine("1.5"));
  server_.AddLog("2024-03-01", GetParam().log);
  server_.AddLog("2024-03-02", LogLine("2.5"));
  // 2024-03-03 is not on the device: a plain failed download.
  server_.AddLog("2024-03-04", LogLine("12.3abc"));

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    outcomes_.clear();
    try {
      Run();
      ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), GetParam().message);
    }
    const std::string expected =
        loaded + "2024-02-29;1,50\r\n2024-03-02;2,50\r\n";
    EXPECT_EQ(Csv(), expected);
    EXPECT_EQ(table_.Text(), expected);

    ASSERT_EQ(outcomes_.size(), 5u);
    const DayOutcome::Kind failed = DayOutcome::Kind::kFailed;
    const DayOutcome::Kind fetched =
        run == 1 ? DayOutcome::Kind::kFetched : DayOutcome::Kind::kPresent;
    EXPECT_EQ(outcomes_[0].kind, fetched);
    EXPECT_EQ(outcomes_[1].kind, failed);
    EXPECT_EQ(outcomes_[1].message, GetParam().message);
    EXPECT_EQ(outcomes_[2].kind, fetched);
    EXPECT_EQ(outcomes_[3].kind, failed);
    // A failed download says why.
    EXPECT_EQ(outcomes_[3].message, "HTTP 404 Not Found");
    EXPECT_EQ(outcomes_[4].kind, failed);
    EXPECT_EQ(outcomes_[4].message, NotAFloat("12,3abc"));
    // The bad days' files stay for the user to look at.
    EXPECT_EQ(ReadBytes(settings_.download_folder + "log_2024-03-01.txt"),
              GetParam().log);
    EXPECT_TRUE(std::filesystem::exists(settings_.download_folder +
                                        "log_2024-03-04.txt"));
  }
  // Without a row, the failed days are asked for again by the next run.
  EXPECT_EQ(server_.targets(),
            Targets({"2024-02-29", "2024-03-01", "2024-03-02", "2024-03-03",
                     "2024-03-04", "2024-03-01", "2024-03-03", "2024-03-04"}));
}

const std::string kTenThousandDigits = "1" + std::string(9'999, '0');

INSTANTIATE_TEST_SUITE_P(
    Values, BadValueRunTest,
    ::testing::Values(
        BadValueCase{"NotANumber", LogLine("nan"), NotAFloat("nan")},
        // Beyond the range of long double; named by its first 40
        // characters.
        BadValueCase{
            "TenThousandDigits", LogLine(kTenThousandDigits),
            NotAFloat(kTenThousandDigits.substr(0, 40) + "\xE2\x80\xA6")},
        BadValueCase{"TwoMarkersOnALine",
                     "12:00:00.000 Value: 1.5 Value: 2.5 Error: no error\r\n",
                     NotAFloat("1,5 Value: 2,5")},
        BadValueCase{"LettersAfterTheNumber", LogLine("12.3abc"),
                     NotAFloat("12,3abc")},
        // Numbers no meter reads: as a row they would be "INF" in the
        // report, or a fall of the meter.
        BadValueCase{"MoreThanAnyMeterReads", LogLine("1e308"),
                     "'1E308' is more than 1000000000000"},
        // A long double of 64 bits (armhf's) cannot hold the number at all.
        BadValueCase{"FourHundredDigits", LogLine("4" + std::string(399, '0')),
                     std::numeric_limits<long double>::max_exponent10 > 399
                         ? "'4E399' is more than 1000000000000"
                         : "'4" + std::string(39, '0') +
                               "\xE2\x80\xA6' is not a valid floating point "
                               "value"},
        BadValueCase{"Negative", LogLine("-5"), "'-5,00' is negative"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectionRunTest, DayCountBelowOneMakesNoRequestButSaves) {
  for (const char* day_count : {"0", "-5"}) {
    SCOPED_TRACE(day_count);
    std::filesystem::remove(settings_.csv_file);
    settings_.day_count = day_count;
    Run();
    EXPECT_EQ(Csv(), "Date;Value\r\n");  // 12 bytes
  }
  // The table is reloaded, not added to, by every run.
  EXPECT_EQ(table_.lines(), std::vector<std::string>{"Date;Value"});
  EXPECT_TRUE(server_.targets().empty());
  EXPECT_TRUE(outcomes_.empty());
}

TEST_F(CollectionRunTest, DayCountThatIsNoIntegerEndsTheRun) {
  for (const char* day_count : {"30 ", "30 days", ""}) {
    SCOPED_TRACE(day_count);
    settings_.day_count = day_count;
    try {
      Run();
      ADD_FAILURE() << "the run went on";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(day_count) +
                              "' is not a valid integer value");
    }
    EXPECT_EQ(table_.lines(), std::vector<std::string>{"Date;Value"});
    EXPECT_FALSE(CsvExists());
  }
  EXPECT_TRUE(server_.targets().empty());
}

TEST_F(CollectionRunTest, DownloadFolderWithoutFolderPartEndsTheRun) {
  server_.AddLog("2024-03-04", LogLine("1.5"));
  settings_.day_count = "1";
  for (const char* download_folder : {"", "Gas"}) {
    SCOPED_TRACE(download_folder);
    settings_.download_folder = download_folder;
    try {
      Run();
      ADD_FAILURE() << "the run went on";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), "Unable to create directory");
    }
    EXPECT_FALSE(CsvExists());
  }
  EXPECT_TRUE(server_.targets().empty());
}

TEST_F(CollectionRunTest, JoinsFolderAndNameAsTheyStand) {
  server_.AddLog("2024-03-04", LogLine("1.5"));
  settings_.day_count = "1";
  // Without the final "/" the name runs on from the last folder's name.
  settings_.url = server_.BaseUrl() + "/fileserver/log/message";
  settings_.download_folder = folder_.Path("new/Gas");
  Run();
  EXPECT_EQ(
      server_.targets(),
      std::vector<std::string>{"/fileserver/log/messagelog_2024-03-04.txt"});
  // The 404 left no file, and the missing folder was made.
  EXPECT_TRUE(std::filesystem::is_directory(folder_.Path("new")));
  EXPECT_FALSE(
      std::filesystem::exists(folder_.Path("new/Gaslog_2024-03-04.txt")));

  settings_.url = server_.FolderUrl();
  Run();
  EXPECT_EQ(ReadBytes(folder_.Path("new/Gaslog_2024-03-04.txt")),
            LogLine("1.5"));
  EXPECT_EQ(Csv(), "Date;Value\r\n2024-03-04;1,50\r\n");
}

// The clock moves to the next day after its third reading: the run counts
// the rest back from the new date, and one day of the range is left out.
TEST_F(CollectionRunTest, RunPassingMidnightLeavesOutOneDay) {
  int readings = 0;
  environment_.clock = [&readings] {
    ++readings;
    return readings <= 3 ? At(2024, 3, 5, 23) : At(2024, 3, 6, 0);
  };
  settings_.day_count = "5";
  Run();
  EXPECT_EQ(readings, 5);
  EXPECT_EQ(server_.targets(),
            Targets({"2024-02-29", "2024-03-01", "2024-03-02", "2024-03-04",
                     "2024-03-05"}));
}

TEST_F(CollectionRunTest, DayCountBeforeTheYearOneFailsBeforeAnyRequest) {
  // 738949 days lead back from 5 March 2024 to 1 January of the year 1.
  for (const char* day_count : {"738950", "2147483647"}) {
    SCOPED_TRACE(day_count);
    settings_.day_count = day_count;
    EXPECT_THROW(Run(), EDateError);
    EXPECT_FALSE(CsvExists());
  }
  EXPECT_TRUE(server_.targets().empty());

  settings_.day_count = "738949";
  environment_.on_day = [this](const DayOutcome& outcome) {
    outcomes_.push_back(outcome);
    // The first day is enough to show that the limit itself is allowed.
    if (outcomes_.size() == 1) throw Exception("stop");
  };
  EXPECT_THROW(Run(), Exception);
  ASSERT_EQ(outcomes_.size(), 1u);
  EXPECT_EQ(DateText(outcomes_[0].day), "0001-01-01");
}

// The files of the days a save names reach the disk before it: one flush of
// their file system (syncfs) before the save, not one per file, and none
// when the run wrote no file.
TEST_F(CollectionRunTest, LogsAreFlushedOnceBeforeTheSaveThatNamesTheirDays) {
  struct Flush {
    std::string folder;
    bool csv_there;
    int logs_there;
  };
  settings_.day_count = "3";
  const std::vector<std::string> dates = Dates(At(2024, 3, 2), 3);
  for (const std::string& date : dates) server_.AddLog(date, LogLine("1.5"));
  std::vector<Flush> flushes;
  environment_.sync_logs = [&](const std::string& folder) {
    int logs = 0;
    for (const std::string& date : dates) {
      logs += std::filesystem::exists(settings_.download_folder + "log_" +
                                      date + ".txt");
    }
    flushes.push_back({folder, CsvExists(), logs});
    return SyncFileSystem(folder);
  };

  Run();
  ASSERT_EQ(flushes.size(), 1u);
  EXPECT_EQ(flushes[0].folder, folder_.Path("logs"));
  EXPECT_FALSE(flushes[0].csv_there);
  EXPECT_EQ(flushes[0].logs_there, 3);
  EXPECT_TRUE(CsvExists());

  // Every day present: no file written, nothing to flush.
  Run();
  EXPECT_EQ(flushes.size(), 1u);
}

// A flush that fails leaves the days' rows saved (they hold the values
// themselves) but the run does not end as a success.
TEST_F(CollectionRunTest, LogsThatCannotBeFlushedFailTheRunAfterTheSave) {
  settings_.day_count = "2";
  server_.AddLog("2024-03-03", LogLine("1.5"));
  server_.AddLog("2024-03-04", LogLine("2.5"));
  const std::error_code failure = SystemError(5);
  environment_.sync_logs = [&](const std::string&) { return failure; };
  try {
    Run();
    ADD_FAILURE() << "the run ended as a success";
  } catch (const EWriteError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot flush the log files in \"" +
                  ExpandFileName(folder_.Path("logs")) + "\" to the disk. " +
                  SystemErrorText(failure));
  }
  EXPECT_EQ(Csv(), "Date;Value\r\n2024-03-03;1,50\r\n2024-03-04;2,50\r\n");
}

// A long run saves what it has whenever the interval has passed and a row
// was added, so that a run cut off keeps it; the save at its end stays.
TEST_F(CollectionRunTest, ALongRunSavesItsRowsOnTheWay) {
  const struct {
    const char* name;
    std::chrono::milliseconds interval;
    std::vector<int> rows_saved;  // when each day is reported; -1: no file
  } cases[] = {
      {"every day is due", std::chrono::milliseconds(0), {-1, 1, 2, 2}},
      {"two minutes not yet passed", std::chrono::minutes(2), {-1, -1, -1, -1}},
  };
  settings_.day_count = "4";
  server_.AddLog("2024-03-01", LogLine("1.5"));
  server_.AddLog("2024-03-02", LogLine("2.5"));
  // 2024-03-03 fails: no row, so nothing new to save.
  server_.AddLog("2024-03-04", LogLine("4.5"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(settings_.csv_file);
    std::vector<int> rows_saved;
    environment_.on_day = [&](const DayOutcome&) {
      const std::string csv = Csv();
      rows_saved.push_back(
          CsvExists()
              ? static_cast<int>(std::count(csv.begin(), csv.end(), '\n')) - 1
              : -1);
    };
    environment_.save_interval = c.interval;
    Run();
    EXPECT_EQ(rows_saved, c.rows_saved);
    EXPECT_EQ(Csv(),
              "Date;Value\r\n2024-03-01;1,50\r\n2024-03-02;2,50\r\n"
              "2024-03-04;4,50\r\n");
  }
}

}  // namespace
}  // namespace torvalin
