// The open period's forecast, alone: from the same days a year before,
// scaled by the period so far, or else from the last measured days, by
// their mean or by how their use follows the degree days. The spans are
// written out, so each case shows the history the forecast stands on.
#include "report/use_forecast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/reading_lines.h"

namespace torvalin {
namespace {

using testing::D;
using Kind = UseSpan::Kind;

UseSpan Measured(const char* first, const char* last, double daily_use) {
  return {D(first), D(last), Kind::kMeasured, daily_use};
}
UseSpan Estimated(const char* first, const char* last, double daily_use) {
  return {D(first), D(last), Kind::kEstimated, daily_use};
}
UseSpan NoUse(const char* first, const char* last) {
  return {D(first), D(last), Kind::kNoUse, 0};
}

void ExpectUses(const std::vector<double>& actual,
                const std::vector<double>& expected, const std::string& name) {
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], 1e-9) << name << " day " << i;
  }
}

TEST(UseHistoryTest, GivesTheUseOfAnyRunOfDays) {
  // 2 a day measured, then a fall and a day without use, then 3 a day
  // estimated.
  const UseHistory history({Measured("2024-01-01", "2024-01-05", 2),
                            NoUse("2024-01-06", "2024-01-07"),
                            Estimated("2024-01-08", "2024-01-10", 3)});
  struct Case {
    const char* name;
    const char* first;
    const char* last;
    double use;
    bool use_on_every_day;
  };
  const std::vector<Case> cases = {
      {"one day", "2024-01-03", "2024-01-03", 2, true},
      {"across spans, days without use adding none", "2024-01-04", "2024-01-09",
       10, false},
      {"days before the first span have none", "2023-12-30", "2024-01-01", 2,
       false},
      {"days after the last span have none", "2024-01-09", "2024-01-20", 6,
       false},
      {"the whole estimated span", "2024-01-08", "2024-01-10", 9, true},
      {"a range that ends before it begins", "2024-01-05", "2024-01-04", 0,
       true},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(history.UseOver(D(c.first), D(c.last)), c.use) << c.name;
    if (D(c.first) <= D(c.last)) {
      EXPECT_EQ(history.HasUseOnEvery(D(c.first), D(c.last)),
                c.use_on_every_day)
          << c.name;
    }
  }

  // The latest measured days first; estimated ones are none.
  const std::vector<UseHistory::DayUse> recent = history.RecentMeasuredDays(3);
  ASSERT_EQ(recent.size(), 3u);
  EXPECT_EQ(recent[0].day, D("2024-01-05"));
  EXPECT_EQ(recent[2].day, D("2024-01-03"));
  EXPECT_EQ(recent[2].use, 2);
  EXPECT_EQ(history.RecentMeasuredDays(100).size(), 5u);
}

TEST(UseForecastTest, GoesByTheYearBeforeOrElseTheLastMeasuredDays) {
  // Each case forecasts April 29 and 30 of 2024 for the April whose days
  // so far, from April 1, are measured at 3 a day; a year before, April 1
  // to 28 took 2 a day, so the period so far took 1.5 times as much.
  struct Case {
    const char* name;
    std::vector<UseSpan> spans;
    std::vector<double> forecast;
    const char* so_far_first = "2024-04-01";
    const char* first = "2024-04-29";
    const char* last = "2024-04-30";
  };
  const std::vector<Case> cases = {
      {"the same days a year before, scaled by the period so far",
       {Measured("2023-04-01", "2023-04-28", 2),
        Measured("2023-04-29", "2023-04-30", 4),
        Estimated("2023-05-01", "2024-03-31", 1),
        Measured("2024-04-01", "2024-04-28", 3)},
       {6, 6}},
      {"a day of the year before without use: the last measured days",
       {Measured("2023-04-01", "2023-04-28", 2),
        Measured("2023-04-29", "2023-04-29", 4),
        NoUse("2023-04-30", "2023-04-30"),
        Estimated("2023-05-01", "2024-03-31", 1),
        Measured("2024-04-01", "2024-04-28", 3)},
       {3, 3}},
      {"a year before that the readings do not reach: the last measured days",
       {Measured("2023-04-10", "2023-04-30", 2),
        Estimated("2023-05-01", "2024-03-31", 1),
        Measured("2024-04-01", "2024-04-28", 3)},
       {3, 3}},
      {"a scale past what a meter reads: the last measured days",
       {Measured("2023-04-01", "2023-04-28", 1e-12),
        Measured("2023-04-29", "2023-04-30", 4),
        Estimated("2023-05-01", "2024-03-31", 1),
        Measured("2024-04-01", "2024-04-28", 3)},
       {3, 3}},
      {"a period with no day so far: the last measured days",
       {Measured("2023-04-01", "2023-04-28", 2),
        Measured("2023-04-29", "2023-04-30", 4),
        Estimated("2023-05-01", "2024-03-31", 1),
        Measured("2024-04-01", "2024-04-28", 3)},
       {3, 3},
       "2024-04-29"},
      {"the mean stands on the last 28 measured days alone",
       {Measured("2024-03-01", "2024-03-31", 100),
        Measured("2024-04-01", "2024-04-28", 3)},
       {3, 3}},
      {"estimated days are no measured days",
       {Measured("2024-03-25", "2024-03-31", 10),
        Estimated("2024-04-01", "2024-04-28", 3)},
       {10, 10}},
      {"no measured day gives no forecast",
       {Estimated("2024-04-01", "2024-04-28", 3)},
       {}},
      {"no day to forecast gives none",
       {Measured("2024-04-01", "2024-04-28", 3)},
       {},
       "2024-04-01",
       "2024-04-29",
       "2024-04-28"},
  };
  for (const Case& c : cases) {
    const UseHistory history(c.spans);
    ExpectUses(ForecastUse(history, D(c.so_far_first), D(c.first), D(c.last)),
               c.forecast, c.name);
  }
}

TEST(UseForecastTest, FollowsTheDegreeDaysWhereTheUseRisesWithThem) {
  // April 1 to 28 of 2024, alternately 5 °C and 10 °C (10 and 5 degree
  // days under 15 °C). A year before, April 29 was 3 °C (12 degree days)
  // and April 30 has no temperature.
  std::vector<DayTemperature> temperatures = {{D("2023-04-29"), 3}};
  for (Day day = D("2024-04-01"); day <= D("2024-04-28");
       day += std::chrono::days(1)) {
    const bool cold = (day - D("2024-04-01")).count() % 2 == 0;
    temperatures.push_back({day, cold ? 5.0 : 10.0});
  }
  const TemperatureSeries series(temperatures);
  const DegreeDayTable degree_days(series);

  struct Case {
    const char* name;
    double base;            // of each of the last measured days' use
    double per_degree_day;  // and the use added per degree day
    std::vector<double> forecast;
  };
  const std::vector<Case> cases = {
      // 1 + 0.5 * 12; April 30 by the mean degree days, 7.5.
      {"a base and a use per degree day", 1, 0.5, {7, 4.75}},
      // The best line would start below 0 (-1): all of the use is
      // heating, the line through 0 instead, 665 / 1750 = 0.38 per degree
      // day (the days' use is 4 and 1.5).
      {"a line that would start below 0 goes through 0", -1, 0.5, {4.56, 2.85}},
      // The use does not rise with the degree days: the mean.
      {"a use the cold does not change", 3, 0, {3, 3}},
  };
  for (const Case& c : cases) {
    std::vector<UseSpan> spans;
    for (const DayTemperature& day : temperatures) {
      if (day.day < D("2024-04-01")) continue;
      const double use =
          c.base + c.per_degree_day * HeatingDegreeDays(day.mean);
      spans.push_back({day.day, day.day, Kind::kMeasured, use});
    }
    const UseHistory history(spans);
    ExpectUses(ForecastUse(history, D("2024-04-01"), D("2024-04-29"),
                           D("2024-04-30"), &degree_days),
               c.forecast, c.name);
    // Without the temperatures, the mean of the same days.
    double mean = 0;
    for (const UseSpan& span : spans) mean += span.daily_use;
    mean /= static_cast<double>(spans.size());
    ExpectUses(
        ForecastUse(history, D("2024-04-01"), D("2024-04-29"), D("2024-04-30")),
        {mean, mean}, c.name);
  }
}

}  // namespace
}  // namespace torvalin
