/*
 * Checks how daily mean temperatures are read from semicolon-separated text and turned into
 * heating degree days. The file tests write small texts, load them and compare days, means and
 * line numbers, or the message and place of a refusal. The series tests build rows in memory and
 * ask for single days and for ranges, where a day without a temperature is counted apart and adds
 * no degree days. Ranges are answered twice, by a walk over the series and by a table built for
 * one heating limit, and both answers must match the same expected figures.
 */
#include "report/temperatures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/dated_file_fixture.h"

namespace torvalin {
namespace {

class TemperaturesFileTest : public DatedFileTest {};

struct ExpectedDay {
  const char* day;
  double mean;
  int line;
};

TEST_F(TemperaturesFileTest, ReadsRowsInDayOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<ExpectedDay> days;
  };
  const Case cases[] = {
      {"CR LF, either decimal point, below zero, rows in any order",
       "Date;Temperature\r\n2024-01-02;-3,5\r\n2024-01-01;1.25\r\n"
       "2023-12-31;-0.5\r\n",
       {{"2023-12-31", -0.5, 4},
        {"2024-01-01", 1.25, 3},
        {"2024-01-02", -3.5, 2}}},
      {"columns in any order and case",
       "TEMPERATURE;date\n12;2024-02-29\n+7,0;2024-03-01\n",
       {{"2024-02-29", 12, 2}, {"2024-03-01", 7, 3}}},
      {"notes and blank lines are skipped",
       "Date;Temperature\n"
       "\n"
       "Station Bremen, daily means;\n"
       "2024-01-01;0\n"
       "   \n"
       ";4\n"
       "Mean;5\n"
       "2024-01-01 was the coldest\n"
       "2024-01-03;2\n",
       {{"2024-01-01", 0, 4}, {"2024-01-03", 2, 9}}},
      {"a byte-order mark, blanks and trailing empty columns",
       "\xEF\xBB\xBF"
       "Date ; Temperature;;\n 2024-01-01 ;\t-0,5 ;;\n",
       {{"2024-01-01", -0.5, 2}}},
      {"Date further right: a line without its cell is a note",
       "Temperature;Date\n-1;2024-01-01\nsee the station\n1e1;2024-03-01",
       {{"2024-01-01", -1, 2}, {"2024-03-01", 10, 4}}},
      {"a Ctrl-Z is an ordinary byte",
       "Date;Temperature\n2024-01-01;1\n\x1a\n2024-01-02;2\n",
       {{"2024-01-01", 1, 2}, {"2024-01-02", 2, 4}}},
      {"a header alone: no days", "Date;Temperature\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TemperatureSeries series = LoadTemperatures(Write(c.text));
    // Fatal, because the loop below indexes both lists by the expected size.
    ASSERT_EQ(series.days().size(), c.days.size());
    EXPECT_EQ(series.empty(), c.days.empty());
    for (size_t i = 0; i < c.days.size(); ++i) {
      SCOPED_TRACE(i);
      const DayTemperature& row = series.days()[i];
      EXPECT_EQ(DateText(row.day), c.days[i].day);
      EXPECT_DOUBLE_EQ(row.mean, c.days[i].mean);
      EXPECT_EQ(row.line, c.days[i].line);
    }
  }
}

// The place is given in cells of the file, not by meaning: with Temperature as the first column, a
// missing temperature is reported at 2:1. A row that stops before its temperature is reported at
// the cell where it would have stood.
TEST_F(TemperaturesFileTest, ABadFileNamesLineAndColumn) {
  // Each case holds the text, the expected message and then line and column. A column missing from
  // the header has no cell to point at, so its column is 0 and the message carries the line alone,
  // as in ":1:".
  const BadFile cases[] = {
      {"Date;Temperature\n2024-01-01; \n",
       ":2:2: 2024-01-01 has no temperature", 2, 2},
      {"Date;Temperature\n2024-01-01\n", ":2:2: 2024-01-01 has no temperature",
       2, 2},
      {"Temperature;Date\n;2024-01-01\n", ":2:1: 2024-01-01 has no temperature",
       2, 1},
      {"Temperature\n1\n", ":1: no column Date", 1, 0},
      {"Date\n2024-01-01\n", ":1: no column Temperature", 1, 0},
      {"Date;Temperature\n2024-01-01;1;x\n",
       ":2:3: 'x' is in a column without a name", 2, 3},
      {"Date;;Temperature\n2024-01-01;x;1\n",
       ":2:2: 'x' is in a column without a name", 2, 2},
  };
  ExpectBadFiles(cases,
                 [](const std::string& path) { LoadTemperatures(path); });
}

// No weather goes below -90 °C or above 60 °C; -300 °C and ±1e308 were
// taken, and ±1e308 made "INF" of the degree days.
TEST_F(TemperaturesFileTest, ATemperatureNoWeatherHasNamesItsPlace) {
  // The message quotes the cell as it was written, with its comma or capital E. -1e309 is beyond
  // the range of a double and must still be refused as too low, not skipped as a note.
  const BadFile cases[] = {
      {"Date;Temperature\n2024-01-01;-300\n", ":2:2: '-300' is less than -90",
       2, 2},
      {"Date;Temperature\n2024-01-01;1e308\n", ":2:2: '1e308' is more than 60",
       2, 2},
      {"Temperature;Date\n-1E308;2024-01-01\n",
       ":2:1: '-1E308' is less than -90", 2, 1},
      {"Date;Temperature\n2024-01-01;-1e309\n",
       ":2:2: '-1e309' is less than -90", 2, 2},
      {"Date;Temperature\n2024-01-01;60,01\n", ":2:2: '60,01' is more than 60",
       2, 2},
  };
  ExpectBadFiles(cases,
                 [](const std::string& path) { LoadTemperatures(path); });

  // Both limits are themselves allowed: -90 and 60,0 load, while 60,01 above is refused.
  const TemperatureSeries bounds = LoadTemperatures(
      Write("Date;Temperature\n2024-01-01;-90\n2024-01-02;60,0\n"));
  ASSERT_EQ(bounds.days().size(), 2u);
  EXPECT_EQ(bounds.days()[0].mean, -90);
  EXPECT_EQ(bounds.days()[1].mean, 60);
}

// A day's degree days are the heating limit less the mean, and 0 once the mean reaches the limit:
// 15 - (-3.5) = 18.5, while 15 and 20 under a limit of 15 both give 0.
TEST(TemperatureSeriesTest, HeatingDegreeDaysOfADay) {
  struct Case {
    double mean;
    double heating_limit;
    double degree_days;
  };
  const Case cases[] = {
      {5, 15, 10},     {-3.5, 15, 18.5}, {15, 15, 0}, {20, 15, 0},
      {14.5, 15, 0.5}, {5, 18, 13},      {-2, 0, 2},  {2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.mean << " under " << c.heating_limit);
    EXPECT_DOUBLE_EQ(HeatingDegreeDays(c.mean, c.heating_limit), c.degree_days);
  }
  EXPECT_DOUBLE_EQ(HeatingDegreeDays(10), 5);  // under 15 °C
}

// January 2024 with a gap on the 3rd: 5, -2.5, none, 15, 20, 14.5 °C.
TemperatureSeries AWeekWithAGap() {
  // The rows are given out of day order on purpose, so the tests built on them also need the
  // series to put them in order.
  return TemperatureSeries({{D("2024-01-06"), 14.5},
                            {D("2024-01-01"), 5},
                            {D("2024-01-05"), 20},
                            {D("2024-01-02"), -2.5},
                            {D("2024-01-04"), 15}});
}

// A day before the first row, in the gap or after the last row has no mean. It is not filled in
// from its neighbours.
TEST(TemperatureSeriesTest, MeanOnADay) {
  const TemperatureSeries series = AWeekWithAGap();
  struct Case {
    const char* day;
    std::optional<double> mean;
  };
  const Case cases[] = {
      {"2023-12-31", std::nullopt}, {"2024-01-01", 5},
      {"2024-01-02", -2.5},         {"2024-01-03", std::nullopt},
      {"2024-01-06", 14.5},         {"2024-01-07", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    // Compares optionals, so a missing day passes only as nullopt and a mean of 0 would not do in
    // its place.
    EXPECT_EQ(series.MeanOn(D(c.day)), c.mean);
  }
  EXPECT_EQ(TemperatureSeries().MeanOn(D("2024-01-01")), std::nullopt);
}

// Both ends of a range belong to it, so a range from a day to itself covers one day.
TEST(TemperatureSeriesTest, DegreeDaysOverRangesWithMissingDays) {
  const TemperatureSeries series = AWeekWithAGap();
  struct Case {
    const char* first;
    const char* last;
    double heating_limit;
    double degree_days;
    long long no_temperature;
  };
  // no_temperature counts the days of the range that have no row, outside the series as well as in
  // its gap. December and January make 62 days, of which 5 have a row, leaving 57.
  const Case cases[] = {
      // 10 + 17.5 + (none) + 0 + 0 + 0.5
      {"2024-01-01", "2024-01-06", 15, 28, 1},
      {"2024-01-02", "2024-01-03", 15, 17.5, 1},
      {"2023-12-30", "2024-01-01", 15, 10, 2},
      {"2024-01-03", "2024-01-03", 15, 0, 1},
      {"2024-01-04", "2024-01-05", 15, 0, 0},
      {"2024-01-06", "2024-01-06", 15, 0.5, 0},
      {"2024-01-07", "2024-01-10", 15, 0, 4},
      {"2023-12-01", "2024-01-31", 15, 28, 62 - 5},
      // Nothing when the range ends before it begins.
      {"2024-01-05", "2024-01-04", 15, 0, 0},
      // 13 + 20.5 + 3 + 0 + 3.5
      {"2024-01-01", "2024-01-06", 18, 40, 1},
      {"2024-01-01", "2024-01-06", 0, 2.5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << " to " << c.last
                                      << " under " << c.heating_limit);
    const DegreeDays walked =
        series.DegreeDaysOver(D(c.first), D(c.last), c.heating_limit);
    EXPECT_DOUBLE_EQ(walked.degree_days, c.degree_days);
    EXPECT_EQ(walked.no_temperature, c.no_temperature);

    // The table takes its limit when it is built, so each case needs a table of its own, while the
    // walk takes the limit with each call.
    const DegreeDayTable table(series, c.heating_limit);
    EXPECT_EQ(table.heating_limit(), c.heating_limit);
    const DegreeDays looked_up = table.DegreeDaysOver(D(c.first), D(c.last));
    EXPECT_DOUBLE_EQ(looked_up.degree_days, c.degree_days);
    EXPECT_EQ(looked_up.no_temperature, c.no_temperature);
  }
  // An empty series still counts its missing days: 2024 is a leap year, hence 366.
  const DegreeDays none = DegreeDayTable(TemperatureSeries())
                              .DegreeDaysOver(D("2024-01-01"), D("2024-12-31"));
  EXPECT_EQ(none.degree_days, 0);
  EXPECT_EQ(none.no_temperature, 366);
}

TEST(TemperatureSeriesTest, TableAgreesWithAWalkOverACentury) {
  // A century of days, every seventh and a run of a month missing, each
  // range checked against summing its days one by one.
  std::vector<DayTemperature> days;
  const Day start = D("2000-01-01");
  for (int i = 0; i < 36500; ++i) {
    // Leaves out i = 3, 10, 17 and so on, and the 31 days from 4000 to 4030.
    if (i % 7 == 3 || (i >= 4000 && i < 4031)) continue;
    // The remainder runs from 0 to 40, so the means run from -5 to 15 in half degrees: i = 0 gives
    // -5 and i = 1 gives 37 / 2 - 5 = 13.5.
    days.push_back({start + std::chrono::days(i),
                    static_cast<double>((i * 37) % 41) / 2 - 5});
  }
  const TemperatureSeries series(days);
  // No mean here lies above 15, so only the limit of 12.5 brings in days that are too warm and
  // must count as 0.
  for (const double heating_limit : {15.0, 12.5}) {
    const DegreeDayTable table(series, heating_limit);
    // The first start lies ten days before the series, and the longest ranges from the last starts
    // run past its end.
    for (int first = -10; first < 36600; first += 997) {
      for (const int length : {1, 7, 31, 365, 3653}) {
        const Day from = start + std::chrono::days(first);
        // One less than the length, as the last day is part of the range.
        const Day to = from + std::chrono::days(length - 1);
        double degree_days = 0;
        long long no_temperature = 0;
        for (Day day = from; day <= to; day += std::chrono::days(1)) {
          const std::optional<double> mean = series.MeanOn(day);
          if (mean) {
            degree_days += HeatingDegreeDays(*mean, heating_limit);
          } else {
            ++no_temperature;
          }
        }
        SCOPED_TRACE(::testing::Message()
                     << DateText(from) << " to " << DateText(to));
        const DegreeDays looked_up = table.DegreeDaysOver(from, to);
        // The tolerance is far below 0.5, the least that a day with any degree days adds here. The
        // counts of missing days must match exactly.
        EXPECT_NEAR(looked_up.degree_days, degree_days, 1e-6);
        EXPECT_EQ(looked_up.no_temperature, no_temperature);
        const DegreeDays walked =
            series.DegreeDaysOver(from, to, heating_limit);
        EXPECT_NEAR(walked.degree_days, degree_days, 1e-6);
        EXPECT_EQ(walked.no_temperature, no_temperature);
      }
    }
  }
}

// Two rows for one day leave no single mean to answer with, so the constructor throws instead of
// picking one.
TEST(TemperatureSeriesTest, RefusesTwoRowsWithOneDay) {
  EXPECT_THROW(TemperatureSeries({{D("2024-01-01"), 1}, {D("2024-01-01"), 2}}),
               std::invalid_argument);
}

}  // namespace
}  // namespace torvalin
