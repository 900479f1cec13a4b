/*
 * Checks the way from lines of text to a sorted list of readings, and the search for days that
 * stand far from the others. ParseReadingLine judges one line, ReadingsCollector takes lines one
 * at a time and sorts them out in Finish, and LoadReadings does the same work for a file on disk.
 * The line parser answers a number out of range with no reading, while the file loader throws and
 * names the place. LoneReadings works on finished readings and returns days.
 */
#include "readings/readings.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "support/dated_file_fixture.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

// A reading is exactly two cells, a real calendar date and a number. Spaces are allowed around the
// number but not around the date, and 2024-02-30 fails because there is no such day. The limit of
// 10^12 is itself still a reading.
TEST(ReadingsTest, ALineIsAReadingOnlyWithADateAndANumber) {
  struct Case {
    const char* line;
    // The defaults let a case that expects no reading name only its line.
    const char* date = nullptr;  // nullptr: no reading
    double value = 0;
  };
  const Case cases[] = {
      {.line = "2024-03-04;1234,57", .date = "2024-03-04", .value = 1234.57},
      {.line = "2024-03-04;1234.57", .date = "2024-03-04", .value = 1234.57},
      {.line = "2024-03-04;1,2345679E08",
       .date = "2024-03-04",
       .value = 123456790},
      {.line = "2024-03-04; 12,5 ", .date = "2024-03-04", .value = 12.5},
      {.line = "Date;Value", .date = nullptr},
      {.line = "", .date = nullptr},
      {.line = "Note: meter changed 2024-03-04;", .date = nullptr},
      {.line = "2024-03-04", .date = nullptr},
      {.line = "2024-03-04;", .date = nullptr},
      {.line = "2024-03-04;12,5;extra", .date = nullptr},
      {.line = "2024-02-30;12,5", .date = nullptr},
      {.line = " 2024-03-04;12,5", .date = nullptr},
      {.line = "2024-03-04 ;12,5", .date = nullptr},
      {.line = "2024-03-04;abc", .date = nullptr},
      // Numbers no meter reads, which LoadReadings refuses.
      {.line = "2024-03-04;1E308", .date = nullptr},
      {.line = "2024-03-04;-5", .date = nullptr},
      {.line = "2024-03-04;1000000000000", .date = "2024-03-04", .value = 1e12},
  };
  for (const Case& c : cases) {
    std::optional<Reading> reading = ParseReadingLine(c.line);
    if (c.date == nullptr) {
      EXPECT_FALSE(reading) << c.line;
      continue;
    }
    // The lines below dereference the optional, so an empty one has to end the test here.
    ASSERT_TRUE(reading) << c.line;
    EXPECT_EQ(DateText(reading->day), c.date);
    // Allows the last few bits to differ, as 1234.57 has no exact binary form.
    EXPECT_DOUBLE_EQ(reading->value, c.value);
  }
}

TEST(ReadingsTest, SortsKeepsEachDaysLastLineAndDropsZeros) {
  // Which line counts for a day is settled before zeros are dropped. On March 4 the 0 comes after
  // 105 and removes the day; dropping zeros first would bring the 105 back. The -0,00 of March 6
  // is a zero too, not a negative number to refuse. That leaves March 1, 2 and 5.
  ReadingsCollector collector;
  for (const char* line : {
           "Date;Value",
           "2024-03-05;110,00",
           "2024-03-01;100,00",
           "2024-03-03;0,00",    // no good value that day
           "2024-03-02;999,00",  // replaced by the day's last line
           "my note",
           "2024-03-02;102,00",
           "2024-03-04;105,00",  // replaced by a 0: no reading that day
           "2024-03-04;0",
           "2024-03-06;-0,00",
       }) {
    collector.AddLine(line);
  }
  const std::vector<Reading> readings = collector.Finish();
  ASSERT_EQ(readings.size(), 3u);
  EXPECT_EQ(DateText(readings[0].day), "2024-03-01");
  EXPECT_EQ(readings[0].value, 100);
  EXPECT_EQ(DateText(readings[1].day), "2024-03-02");
  EXPECT_EQ(readings[1].value, 102);
  EXPECT_EQ(DateText(readings[2].day), "2024-03-05");
  EXPECT_EQ(readings[2].value, 110);
  // Finish hands its readings over, so a second call finds none.
  EXPECT_TRUE(collector.Finish().empty());
}

TEST(ReadingsTest, LoadsWithTheLineReaderAndItsMessages) {
  testing::TempFolder folder;
  // CR LF, LF, a lone CR inside a line, a Ctrl-Z, which is an ordinary
  // byte of the CSV file as LoadCSV reads it, and a last line without
  // its end.
  const std::string path =
      folder.Write("Values.csv",
                   "Date;Value\r\n2024-03-01;10\r0,5\n\x1A\r\n"
                   "2024-03-02;12,5\r\nnote\x1A\n2024-03-03;13");
  const std::vector<Reading> readings = LoadReadings(path);
  ASSERT_EQ(readings.size(), 3u);
  // The lone CR inside "10\r0,5" drops out and does not end the line, so the value is 100,5.
  EXPECT_EQ(readings[0].value, 100.5);
  EXPECT_EQ(readings[1].value, 12.5);
  // This reading stands after both Ctrl-Z bytes, so neither of them ended the file early.
  EXPECT_EQ(readings[2].value, 13);

  try {
    LoadReadings(folder.Path("missing.csv"));
    // Reached only if LoadReadings returned, where an empty list would hide a wrong path from the
    // caller.
    FAIL() << "a missing file must fail";
  } catch (const EInOutError& error) {
    EXPECT_STREQ(error.what(), "The specified file was not found");
  }
}

class ReadingsFileTest : public DatedFileTest {};

// Kept, such a reading made "INF" of the report's use and costs; a number
// past a double was skipped without a word.
TEST_F(ReadingsFileTest, ANumberNoMeterReadsNamesItsPlace) {
  const BadFile cases[] = {
      {"Date;Value\r\n2024-03-01;100\r\n2024-03-02;1E308\r\n",
       ":3:2: '1E308' is more than 1000000000000", 3, 2},
      {"2024-03-01;-1E308\n", ":1:2: '-1E308' is negative", 1, 2},
      {"2024-03-01;1e309\n", ":1:2: '1e309' is more than 1000000000000", 1, 2},
      {"2024-03-01; -5 \n", ":1:2: '-5' is negative", 1, 2},
      {"2024-03-01;1000000000000,5\n",
       ":1:2: '1000000000000,5' is more than 1000000000000", 1, 2},
  };
  ExpectBadFiles(cases, [](const std::string& path) { LoadReadings(path); });
}

TEST(ReadingsTest, ALoneReadingIsMoreThanAYearFromReadingsCloseToEachOther) {
  struct Case {
    const char* name;
    // In ascending order, as the readings are passed on unsorted.
    std::vector<const char*> days;
    std::vector<const char*> lone;
  };
  // A year is a calendar year, not 365 days: 2023-03-01 to 2024-03-01 is 366 days, with February
  // 29 between, and still not more than a year. Distance alone makes no reading lone, as some of
  // the others must be close together to show what is usual; two readings, or a row of yearly
  // ones, therefore give none.
  const Case cases[] = {
      {"a mistyped year at the start",
       {"0224-02-15", "2024-02-14", "2024-02-16"},
       {"0224-02-15"}},
      {"a mistyped year at the end",
       {"2024-02-14", "2024-02-16", "2204-02-15"},
       {"2204-02-15"}},
      {"one in the middle, years from both sides",
       {"2020-01-01", "2020-01-02", "2022-06-01", "2024-01-01", "2024-01-02"},
       {"2022-06-01"}},
      {"one in the middle, close to one side",
       {"2020-01-01", "2020-01-02", "2020-06-01", "2024-01-01"},
       {"2024-01-01"}},
      {"both ends",
       {"1024-05-01", "2024-05-01", "2024-05-02", "3024-05-01"},
       {"1024-05-01", "3024-05-01"}},
      {"exactly a year is not more",
       {"2023-03-01", "2024-03-01", "2024-03-02"},
       {}},
      {"a day more than a year",
       {"2023-03-01", "2024-03-02", "2024-03-03"},
       {"2023-03-01"}},
      {"from February 29 a year on is March 1",
       {"2024-02-29", "2025-03-01", "2025-03-02"},
       {}},
      {"two readings", {"0001-01-01", "9999-12-31"}, {}},
      {"one reading", {"2024-01-01"}, {}},
      {"none", {}, {}},
      {"readings once a year or less often",
       {"2020-01-10", "2021-02-01", "2022-03-01", "2024-01-01"},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<Reading> readings;
    double value = 100;
    for (const char* day : c.days)
      readings.push_back({*ParseDateText(day), ++value});
    std::vector<std::string> lone;
    for (const Day day : LoneReadings(readings)) lone.push_back(DateText(day));
    // The expected days are made into strings so that their text is compared, which a vector of
    // char pointers would not allow.
    EXPECT_EQ(lone, std::vector<std::string>(c.lone.begin(), c.lone.end()))
        << c.name;
  }
}

}  // namespace
}  // namespace torvalin
