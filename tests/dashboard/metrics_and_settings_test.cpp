/*
 * Pins down the text served as metrics, the parsing of a time of day and the daily schedule that
 * uses such a time. The metrics are compared as one whole string, so their order, help lines and
 * number format are part of the contract. The schedule tests feed made-up local times to one
 * object in rising order, since it remembers what it has already reported.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "calendar/calendar.h"
#include "dashboard/metrics_text.h"
#include "dashboard/serve_settings.h"

namespace torvalin {
namespace {

TEST(MetricsText, WritesEachKnownFigureInThePrometheusFormat) {
  MetricsFigures figures;
  // The day turns into its midnight in UTC: 2024-03-04 is day 19786 since 1970, times 86400 gives
  // 1709510400. The success time below is 39600 seconds later, 11:00 UTC on the same day.
  figures.last_reading = Reading{*ParseDateText("2024-03-04"), 1234.5};
  figures.use_total = 812.25;
  figures.last_success_time = 1709550000;
  figures.last_failed_days = 2;
  figures.month_use = 41.75;
  figures.month_cost = 52.125;
  EXPECT_EQ(MetricsText(figures),
            "# HELP torvalin_meter_reading The meter's last reading in the "
            "CSV file.\n"
            "# TYPE torvalin_meter_reading gauge\n"
            "torvalin_meter_reading 1234.5\n"
            "# HELP torvalin_last_reading_timestamp_seconds The day of the "
            "last reading, as its midnight in UTC.\n"
            "# TYPE torvalin_last_reading_timestamp_seconds gauge\n"
            "torvalin_last_reading_timestamp_seconds 1709510400\n"
            "# HELP torvalin_last_collection_success_timestamp_seconds When "
            "the last collection without a failed day ended.\n"
            "# TYPE torvalin_last_collection_success_timestamp_seconds gauge\n"
            "torvalin_last_collection_success_timestamp_seconds 1709550000\n"
            "# HELP torvalin_last_collection_failures The days the last "
            "collection could not fetch.\n"
            "# TYPE torvalin_last_collection_failures gauge\n"
            "torvalin_last_collection_failures 2\n"
            "# HELP torvalin_use_total The use over all readings, in units "
            "of the meter.\n"
            "# TYPE torvalin_use_total counter\n"
            "torvalin_use_total 812.25\n"
            "# HELP torvalin_month_use This month's use up to the last "
            "reading, in units of the meter.\n"
            "# TYPE torvalin_month_use gauge\n"
            "torvalin_month_use 41.75\n"
            "# HELP torvalin_month_cost This month's cost up to the last "
            "reading, in the currency.\n"
            "# TYPE torvalin_month_cost gauge\n"
            "torvalin_month_cost 52.125\n");
}

TEST(MetricsText, LeavesOutWhatIsNotKnown) {
  MetricsFigures figures;
  // Zero failed days is a known figure and is written, unlike a figure that was never set; with
  // none set the text is empty, without stray help lines.
  figures.last_failed_days = 0;
  EXPECT_EQ(MetricsText(figures),
            "# HELP torvalin_last_collection_failures The days the last "
            "collection could not fetch.\n"
            "# TYPE torvalin_last_collection_failures gauge\n"
            "torvalin_last_collection_failures 0\n");
  EXPECT_EQ(MetricsText({}), "");
}

TEST(ParseTimeOfDay, TakesHoursAndMinutesOfADay) {
  // The result counts minutes since midnight, so 06:30 is 6 * 60 + 30 = 390 and the last minute of
  // a day is 1439. Both parts need two digits, and nothing may follow them.
  EXPECT_EQ(ParseTimeOfDay("00:00"), 0);
  EXPECT_EQ(ParseTimeOfDay("06:30"), 390);
  EXPECT_EQ(ParseTimeOfDay("23:59"), 1439);
  for (const char* bad :
       {"24:00", "12:60", "6:30", "06:3", "06-30", "", "06:30 ", "ab:cd"}) {
    EXPECT_EQ(ParseTimeOfDay(bad), std::nullopt) << bad;
  }
}

// A local time in March 2024, the month of the schedule test's days.
LocalDateTime At(unsigned day, int hour, int minute) {
  return {
      .day = Day(std::chrono::year(2024) / std::chrono::March /
                 std::chrono::day(day)),
      .time_of_day = std::chrono::hours(hour) + std::chrono::minutes(minute)};
}

TEST(DailySchedule, IsDueOnceADayFromTheFirstTimeAfterItsStart) {
  DailySchedule schedule(6 * 60, At(4, 10, 0));  // started after 06:00
  // Day 4 counts as done, because its 06:00 had passed at the start.
  EXPECT_FALSE(schedule.Due(At(4, 23, 59)));
  EXPECT_FALSE(schedule.Due(At(5, 5, 59)));
  EXPECT_TRUE(schedule.Due(At(5, 6, 0)));
  // Due changes the schedule: the call above used up day 5, so the same minute asked again says
  // no. These calls can't be reordered or repeated freely.
  EXPECT_FALSE(schedule.Due(At(5, 6, 0)));
  EXPECT_FALSE(schedule.Due(At(5, 18, 0)));
  // A machine asleep for days collects once when it wakes.
  EXPECT_TRUE(schedule.Due(At(9, 7, 0)));
  EXPECT_FALSE(schedule.Due(At(9, 8, 0)));
  EXPECT_TRUE(schedule.Due(At(10, 6, 1)));

  // Started before its time of 22:00, this one is still due on the day of its start.
  DailySchedule later(22 * 60, At(4, 10, 0));
  EXPECT_TRUE(later.Due(At(4, 22, 0)));
}

}  // namespace
}  // namespace torvalin
