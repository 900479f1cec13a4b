// The simulated meter's log files: what the program will find in them.
#include "meter_log.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "collection/http_download.h"
#include "collection/log_value.h"
#include "loopback/loopback_server.h"
#include "support/temp_folder.h"

namespace torvalin::meter_sim {
namespace {

struct Reading {
  double value;
  bool no_error;
};

// Every line with "Value: ", in order, and whether it reported no error.
std::vector<Reading> Readings(const std::string& log) {
  // A line whose number does not parse is still kept, with the value 0, so callers must look at
  // no_error before they use the value.
  std::vector<Reading> readings;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const size_t marker = line.find("Value: ");
    if (marker == std::string::npos) continue;
    const char* begin = line.data() + marker + 7;
    double value = 0;
    const auto parsed =
        std::from_chars(begin, line.data() + line.size(), value);
    const bool no_error = line.ends_with(" Error: no error");
    if (no_error) {
      // parsed.ptr is the first character after the number, and the line's closing null ends the
      // string made from it. The match shows that nothing stands between the number and the error
      // text.
      EXPECT_EQ(std::string(parsed.ptr), " Error: no error") << line;
    }
    readings.push_back({value, no_error});
  }
  return readings;
}

// Each line opens with the day's date and a time of day with milliseconds
// ("2024-03-04T00:15:02.123 "), in order.
void ExpectTimeStampedLines(const std::string& log, const Date& date) {
  const std::regex stamp(DateText(date) +
                         R"(T([01]\d|2[0-3]):[0-5]\d:[0-5]\d\.\d{3} \S.*)");
  std::istringstream lines(log);
  std::string previous;
  size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_TRUE(std::regex_match(line, stamp)) << line;
    // The first 23 characters are the stamp up to its milliseconds. Its fields have fixed widths,
    // so comparing text compares times; equal stamps are allowed.
    EXPECT_GE(line.substr(0, 23), previous) << line;
    previous = line.substr(0, 23);
  }
  // Without a least count, an empty log would pass the loop above.
  EXPECT_GT(count, 500u);
  EXPECT_TRUE(log.ends_with("\n"));
}

// The ten days run from 25 February to 5 March 2024, over the leap day and a month's end. The
// previous value is carried from log to log, so a day's first good reading must exceed the last
// one of the day before.
TEST(MeterLogTest, ReadingsRiseThroughTheDayAndFromDayToDay) {
  double previous = 0;
  long long day = DaysSinceEpoch({2024, 2, 25});
  for (int i = 0; i < 10; ++i, ++day) {
    const Date date = DateFromDays(day);
    SCOPED_TRACE(DateText(date));
    const std::string log = DayLog(date, 7);
    size_t good = 0;
    size_t failed = 0;
    for (const Reading& reading : Readings(log)) {
      // A failed reading is only counted; its value takes no part in the comparison.
      if (!reading.no_error) {
        ++failed;
        continue;
      }
      ++good;
      EXPECT_GT(reading.value, previous);
      previous = reading.value;
    }
    EXPECT_GT(good, 200u);
    EXPECT_GT(failed, 0u);
    ExpectTimeStampedLines(log, date);
  }
}

// The other tests rely on this: they build a day's log a second time and expect the same text.
TEST(MeterLogTest, SameDateAndSeedGiveTheSameLog) {
  EXPECT_EQ(DayLog({2024, 3, 4}, 1), DayLog({2024, 3, 4}, 1));
  EXPECT_NE(DayLog({2024, 3, 4}, 1), DayLog({2024, 3, 5}, 1));
  EXPECT_NE(DayLog({2024, 3, 4}, 1), DayLog({2024, 3, 4}, 2));
}

// With 30 days before 5 March 2024, the window runs from 4 February to 4 March, both included.
// Refused are today, the 31st day back, a date that does not exist, and names that differ in
// padding, suffix or folder.
TEST(MeterLogTest, OffersTheDaysBeforeTodayOnly) {
  const Date today{2024, 3, 5};
  const std::string folder(kLogFolder);
  EXPECT_EQ(LogForTarget(folder + "log_2024-03-04.txt", today, 30, 1),
            DayLog({2024, 3, 4}, 1));
  EXPECT_EQ(LogForTarget(folder + "log_2024-02-04.txt", today, 30, 1),
            DayLog({2024, 2, 4}, 1));
  for (const std::string& target :
       {folder + "log_2024-03-05.txt", folder + "log_2024-02-03.txt",
        folder + "log_2024-02-30.txt", folder + "log_2024-3-04.txt",
        folder + "log_2024-03-04.txt?x", std::string("/log_2024-03-04.txt"),
        folder + "log_2024-03-04.TXT", folder}) {
    EXPECT_FALSE(LogForTarget(target, today, 30, 1)) << target;
  }
  // A window of 0 days offers nothing, not even yesterday.
  EXPECT_FALSE(LogForTarget(folder + "log_2024-03-04.txt", today, 0, 1));
}

// The program takes the value of the day's last "no error" line.
TEST(MeterLogTest, DownloadedDayGivesItsLastGoodReading) {
  const Date yesterday{2024, 3, 4};
  const std::string log = DayLog(yesterday, 3);
  double last_good = 0;
  for (const Reading& reading : Readings(log)) {
    if (reading.no_error) last_good = reading.value;
  }

  // The handler reads the log by reference, so the log is declared first and outlives the server.
  loopback::LoopbackServer server([&](loopback::Connection& connection) {
    connection.ReadRequestHead(std::chrono::seconds(10));
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " +
                    std::to_string(log.size()) + "\r\n\r\n" + log);
  });
  const ::torvalin::testing::TempFolder folder;
  const std::string file = folder.Path("log_2024-03-04.txt");
  ASSERT_TRUE(DownloadFile(
      server.BaseUrl() + std::string("/log_2024-03-04.txt"), file));
  EXPECT_NEAR(static_cast<double>(LoadValue(file, ".")), last_good, 1e-6);
  // Ties the log to the meter's curve: its last good reading lies within 0.1 of the reading at the
  // day's end, fraction 1.0, for the same seed.
  EXPECT_NEAR(last_good, ReadingAt(yesterday, 1.0, 3), 0.1);
}

}  // namespace
}  // namespace torvalin::meter_sim
