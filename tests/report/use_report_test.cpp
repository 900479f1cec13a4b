/*
 * Checks the report built from meter readings by comparing its periods, total, notes and events
 * with values worked out by hand. The cases give readings as short text lines, build a report
 * under chosen options and mostly pass it to one shared helper, which compares period by period
 * and derives the expected total itself. They go from use between plain readings, through falls,
 * high days, date cuts, energy and cost, to events that change what the readings mean. The
 * separate period count is held against the built report, so the two must change together.
 */
#include "report/use_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/reading_lines.h"
namespace torvalin {
namespace {

using testing::D;
using testing::Readings;

// One expected period. Estimated days are also counted in days, so a fully estimated period of ten
// days has 10 in both; a day with only a fall has 0 days and 1 anomaly.
struct Expected {
  std::string name;
  double use;
  long long days;
  long long estimated;
  long long anomalies;
};

// The total is summed from the expected periods, so each case also checks it without stating it.
// Use is compared with a tolerance because spreading a gap divides, while the counts must match
// exactly.
void ExpectPeriods(const UseReport& report,
                   const std::vector<Expected>& expected) {
  // Stops before any indexing when the sizes differ. It returns from this helper only; the calling
  // test goes on.
  ASSERT_EQ(report.periods.size(), expected.size());
  PeriodUse total;
  for (size_t i = 0; i < expected.size(); ++i) {
    const PeriodUse& period = report.periods[i];
    const Expected& e = expected[i];
    EXPECT_EQ(period.name, e.name);
    EXPECT_NEAR(period.use, e.use, 1e-9) << e.name;
    EXPECT_EQ(period.days, e.days) << e.name;
    EXPECT_EQ(period.estimated, e.estimated) << e.name;
    EXPECT_EQ(period.anomalies, e.anomalies) << e.name;
    total.use += e.use;
    total.days += e.days;
    total.estimated += e.estimated;
    total.anomalies += e.anomalies;
  }
  EXPECT_EQ(report.total.name, "Total");
  EXPECT_NEAR(report.total.use, total.use, 1e-9);
  EXPECT_EQ(report.total.days, total.days);
  EXPECT_EQ(report.total.estimated, total.estimated);
  EXPECT_EQ(report.total.anomalies, total.anomalies);
}

// The first reading is only a starting point: a lone 5 gives no period, and the 7 a day later
// gives 7 - 5 = 2 for its own day.
TEST(UseReportTest, FirstReadingsDayHasNoUse) {
  ReportOptions by_day;
  by_day.by = PeriodKind::kDay;
  EXPECT_TRUE(BuildReport(Readings({"2024-03-01;5"}), by_day).periods.empty());
  ExpectPeriods(BuildReport(Readings({"2024-03-01;5", "2024-03-02;7"}), by_day),
                {{"2024-03-02", 2, 1, 0, 0}});
}

// Days 2 and 3 get no period at all, while the day of the fall is listed with no use and no
// counted day, just to carry its anomaly.
TEST(UseReportTest, AFallMarksItsDayAndTheNextStepStartsFromTheLowerValue) {
  ReportOptions by_day;
  by_day.by = PeriodKind::kDay;
  // 2 to 4 get nothing, 4 is the anomaly, 5 rises from 3 to 4.
  ExpectPeriods(
      BuildReport(Readings({"2024-03-01;100", "2024-03-04;3", "2024-03-05;4"}),
                  by_day),
      {{"2024-03-04", 0, 0, 0, 1}, {"2024-03-05", 1, 1, 0, 0}});
}

// A flagged day keeps its use and still counts as a day, unlike a fall. The gap's 22 is (75 - 31)
// / 2 for each of March 6 and 7.
TEST(UseReportTest, FlagsDaysFarAboveTheMedianOfMeasuredDaysButKeepsTheirUse) {
  ReportOptions by_day;
  by_day.by = PeriodKind::kDay;
  // Measured days: 2, 2, 2, 25, 2 (median 2, so more than 20 is too high);
  // the gap's days get 22 each, estimated, and are flagged too (a reading
  // after them confirms the gap's: the newest too high would not count).
  // Then 0.8 on a day is more than 10 times a median of 0.05 but not more
  // than 1.
  ExpectPeriods(BuildReport(Readings({"2024-03-01;0,1", "2024-03-02;2,1",
                                      "2024-03-03;4,1", "2024-03-04;6,1",
                                      "2024-03-05;31,1", "2024-03-07;75,1",
                                      "2024-03-08;77,1"}),
                            by_day),
                {{"2024-03-02", 2, 1, 0, 0},
                 {"2024-03-03", 2, 1, 0, 0},
                 {"2024-03-04", 2, 1, 0, 0},
                 {"2024-03-05", 25, 1, 0, 1},
                 {"2024-03-06", 22, 1, 1, 1},
                 {"2024-03-07", 22, 1, 1, 1},
                 {"2024-03-08", 2, 1, 0, 0}});

  // A day must pass both bounds to be flagged: 0.8 is above 10 * 0.05 = 0.5 but below 1, so it
  // stays without an anomaly.
  ExpectPeriods(BuildReport(Readings({"2024-03-01;1", "2024-03-02;1,05",
                                      "2024-03-03;1,1", "2024-03-04;1,9"}),
                            by_day),
                {{"2024-03-02", 0.05, 1, 0, 0},
                 {"2024-03-03", 0.05, 1, 0, 0},
                 {"2024-03-04", 0.8, 1, 0, 0}});
}

TEST(UseReportTest, WithoutMeasuredDaysNothingIsTooHigh) {
  // The kind is left at its default, which the expected name shows to be the month. The gap gives
  // 99.95 on each of ten estimated days, but with no measured day there is no median to hold them
  // against.
  ReportOptions by_month;
  ExpectPeriods(
      BuildReport(Readings({"2024-03-01;0,5", "2024-03-11;1000"}), by_month),
      {{"2024-03", 999.5, 10, 10, 0}});
}

TEST(UseReportTest, FromAndToCutTheSpreadDays) {
  // 30 units over the 10 days 2 to 11 March; the cut keeps 5 to 7.
  ReportOptions options;
  options.by = PeriodKind::kWeek;
  // Both ends of the cut are included. The gap is spread before it is cut, so readings outside the
  // cut still set the daily use: 30 / 10 = 3 a day, and three days kept make 9.
  options.from = D("2024-03-05");
  options.to = D("2024-03-07");
  const UseReport report =
      BuildReport(Readings({"2024-03-01;0,5", "2024-03-11;30,5"}), options);
  ExpectPeriods(report, {{"2024-W10", 9, 3, 3, 0}});
  // These are the cut's own days, not the Monday and Sunday of the week that holds them.
  EXPECT_EQ(DateText(*report.first_day), "2024-03-05");
  EXPECT_EQ(DateText(*report.last_day), "2024-03-07");

  // A fall outside the cut is not counted; one inside is.
  options.by = PeriodKind::kDay;
  // The fall from 10 to 5 on March 2 lies before the cut and the rise on March 5 after it, which
  // leaves only the fall from 5 to 1 on March 4.
  options.from = D("2024-03-03");
  options.to = D("2024-03-04");
  ExpectPeriods(BuildReport(Readings({"2024-03-01;10", "2024-03-02;5",
                                      "2024-03-04;1", "2024-03-05;2"}),
                            options),
                {{"2024-03-04", 0, 0, 0, 1}});
  // March 3 alone lies inside the gap that ends in the fall, so it has neither use nor an anomaly
  // and the report is empty.
  options.to = D("2024-03-03");
  EXPECT_TRUE(BuildReport(Readings({"2024-03-01;10", "2024-03-02;5",
                                    "2024-03-04;1", "2024-03-05;2"}),
                          options)
                  .periods.empty());
}

TEST(UseReportTest, EnergyIsUseTimesFactorAndCostEnergyTimesPrice) {
  const std::vector<Reading> readings =
      Readings({"2024-01-31;100", "2024-02-29;110", "2024-03-31;130"});
  ReportOptions options;
  // With a price but no factor, the cost is taken from the use itself: 10 in February and 20 in
  // March give 5 + 10 = 15. January has no period, as its only reading is the first.
  options.price = 0.5;
  UseReport report = BuildReport(readings, options);
  ASSERT_EQ(report.periods.size(), 2u);
  EXPECT_FALSE(report.has_energy);
  EXPECT_TRUE(report.has_cost);
  EXPECT_FALSE(report.periods[0].energy);
  EXPECT_DOUBLE_EQ(*report.periods[0].cost, 5);  // use times price
  EXPECT_DOUBLE_EQ(*report.total.cost, 15);

  // The price stays at 0.5, so the cost now follows the energy: March has 20 * 10 = 200 and costs
  // 100.
  options.factor = 10;
  report = BuildReport(readings, options);
  EXPECT_DOUBLE_EQ(*report.periods[1].energy, 200);
  EXPECT_DOUBLE_EQ(*report.periods[1].cost, 100);
  EXPECT_DOUBLE_EQ(*report.total.energy, 300);
  EXPECT_DOUBLE_EQ(*report.total.cost, 150);
}

TEST(UseReportTest, ALongGapIsSpreadOverEveryPeriodItCrosses) {
  // 366 units over the 366 days of 2024, read on 31 Dec 2023 and 2024.
  ReportOptions by_month;
  // One unit falls on each day, so a month's use equals its length, 29 for the leap February.
  // December 2023 gets no period because its reading only starts the gap.
  const UseReport report =
      BuildReport(Readings({"2023-12-31;1000", "2024-12-31;1366"}), by_month);
  ASSERT_EQ(report.periods.size(), 12u);
  EXPECT_EQ(report.periods[1].name, "2024-02");
  EXPECT_NEAR(report.periods[1].use, 29, 1e-9);
  EXPECT_EQ(report.periods[1].estimated, 29);
  EXPECT_NEAR(report.total.use, 366, 1e-9);
  EXPECT_EQ(report.total.days, 366);
}

// CountReportPeriods counts what BuildReport builds, under every option.
TEST(UseReportTest, CountsItsPeriodsWithoutBuildingThem) {
  // The last entry must stay last: the check after the loops takes it by position as the one that
  // spans the whole calendar.
  const std::vector<std::vector<std::string>> files = {
      {},
      {"2024-03-01;5"},
      {"2024-03-01;5", "2024-03-02;7"},
      // A gap across weeks, months and a year's end, a fall after a gap
      // (only its last day counts), a fall on the next day.
      {"2023-11-20;100", "2024-02-10;130", "2024-04-01;20", "2024-04-02;10",
       "2024-04-03;12", "2024-04-30;40", "2024-05-01;41"},
      {"0001-01-01;1", "0001-03-01;2", "9999-12-30;3", "9999-12-31;1"},
  };
  std::vector<ReportOptions> all_options;
  for (const PeriodKind kind : {PeriodKind::kDay, PeriodKind::kWeek,
                                PeriodKind::kMonth, PeriodKind::kYear}) {
    // A null leaves that end open. The ranges include one that starts and ends on readings, one
    // wholly inside the gap from April 3 to 30, and one that keeps only the calendar's last day,
    // where the last file has a fall.
    for (const auto& [from, to] :
         {std::pair<const char*, const char*>{nullptr, nullptr},
          {"2024-01-03", nullptr},
          {nullptr, "2024-04-01"},
          {"2024-02-10", "2024-04-02"},
          {"2024-04-04", "2024-04-29"},
          {"9999-12-31", nullptr}}) {
      ReportOptions options;
      options.by = kind;
      if (from) options.from = D(from);
      if (to) options.to = D(to);
      all_options.push_back(options);
    }
  }
  for (const std::vector<std::string>& file : files) {
    const std::vector<Reading> readings = Readings(file);
    for (const ReportOptions& options : all_options) {
      // Not millions of days built: that is what the count avoids.
      const bool millions =
          !readings.empty() && readings.front().day == D("0001-01-01") &&
          options.by == PeriodKind::kDay && options.from != D("9999-12-31");
      // An open start also compares unequal to the last day, so by day the calendar-long file is
      // built only for the range holding that single day.
      if (millions) continue;
      EXPECT_EQ(
          CountReportPeriods(readings, options),
          static_cast<long long>(BuildReport(readings, options).periods.size()))
          << file.size() << " readings, by " << PeriodKindName(options.by);
    }
  }
  // The count that was too large to build is checked against the calendar instead. The first day
  // is missing as the starting reading; the last is a fall without use but still makes a period.
  ReportOptions by_day;
  by_day.by = PeriodKind::kDay;
  // Every day of the calendar but the first.
  EXPECT_EQ(CountReportPeriods(Readings(files.back()), by_day),
            (D("9999-12-31") - D("0001-01-01")).count());
}

TEST(UseReportTest, NotesEachLoneReading) {
  const UseReport report = BuildReport(
      Readings({"0224-03-15;99", "2024-03-14;100", "2024-03-16;104"}),
      ReportOptions{});
  // Comparing the whole list also shows that the two readings of 2024, two days apart, get no note
  // of their own.
  EXPECT_EQ(report.notes,
            std::vector<std::string>{"0224-03-15: more than a year from the "
                                     "readings around it; a mistyped year?"});
  EXPECT_TRUE(BuildReport(Readings({"2024-03-14;100", "2024-03-16;104"}), {})
                  .notes.empty());
}

// The value is the reading the event brings: where a new meter starts, or the corrected reading of
// the day. An ignore is given none.
Event E(const char* day, EventKind kind,
        std::optional<double> value = std::nullopt) {
  Event event;
  event.day = D(day);
  event.kind = kind;
  event.value = value;
  return event;
}

TEST(UseReportTest, EventsPutTheReadingsRight) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Event> events;
    // A new meter's rise is spread from the day of the change on: from 0 to 6 over March 3 to 5 is
    // 2 a day, and from 1 to 3 over March 4 and 5 is 1 a day. A correction acts as a reading, so
    // 102 on March 2 makes that day measured and leaves 108 - 102 = 6 for the three days after it.
    std::vector<Expected> with_events;
    // Whether the jump back after a fall is flagged depends on the other measured days. The rise
    // of 95 is held against a median of 2 and flagged; the rise of 103 is the only measured day,
    // so it is its own median and passes.
    std::vector<Expected> without;  // to see what the events mend
  };
  const auto kChange = EventKind::kMeterChange;
  const auto kIgnore = EventKind::kIgnore;
  const auto kCorrect = EventKind::kCorrect;
  const Case cases[] = {
      {"a new meter from 0 on the day of a reading: no fall, the day counts "
       "from 0",
       {"2024-03-01;1000", "2024-03-02;1010", "2024-03-03;5", "2024-03-04;12"},
       {E("2024-03-03", kChange, 0)},
       {{"2024-03-02", 10, 1, 0, 0},
        {"2024-03-03", 5, 1, 0, 0},
        {"2024-03-04", 7, 1, 0, 0}},
       {{"2024-03-02", 10, 1, 0, 0},
        {"2024-03-03", 0, 0, 0, 1},
        {"2024-03-04", 7, 1, 0, 0}}},
      {"a new meter on a day without a reading: its rise spread from the "
       "first reading",
       {"2024-03-01;500", "2024-03-02;510", "2024-03-05;6"},
       {E("2024-03-03", kChange, 0)},
       {{"2024-03-02", 10, 1, 0, 0},
        {"2024-03-03", 2, 1, 1, 0},
        {"2024-03-04", 2, 1, 1, 0},
        {"2024-03-05", 2, 1, 1, 0}},
       {{"2024-03-02", 10, 1, 0, 0}, {"2024-03-05", 0, 0, 0, 1}}},
      {"the old meter's days after its last reading have no use",
       {"2024-03-01;1000", "2024-03-02;1001", "2024-03-05;3"},
       {E("2024-03-04", kChange, 1)},
       {{"2024-03-02", 1, 1, 0, 0},
        {"2024-03-04", 1, 1, 1, 0},
        {"2024-03-05", 1, 1, 1, 0}},
       {{"2024-03-02", 1, 1, 0, 0}, {"2024-03-05", 0, 0, 0, 1}}},
      // The meter came back to its course after the spike: the report
      // leaves it out by itself too.
      {"an ignored spike: its days estimated, no anomaly",
       {"2024-03-01;100", "2024-03-02;102", "2024-03-03;11111",
        "2024-03-04;106", "2024-03-05;108"},
       {E("2024-03-03", kIgnore)},
       {{"2024-03-02", 2, 1, 0, 0},
        {"2024-03-03", 2, 1, 1, 0},
        {"2024-03-04", 2, 1, 1, 0},
        {"2024-03-05", 2, 1, 0, 0}},
       {{"2024-03-02", 2, 1, 0, 0},
        {"2024-03-03", 2, 1, 1, 0},
        {"2024-03-04", 2, 1, 1, 0},
        {"2024-03-05", 2, 1, 0, 0}}},
      {"an ignored drop: its days estimated, no anomaly",
       {"2024-03-01;100", "2024-03-02;102", "2024-03-03;11", "2024-03-04;106",
        "2024-03-05;108"},
       {E("2024-03-03", kIgnore)},
       {{"2024-03-02", 2, 1, 0, 0},
        {"2024-03-03", 2, 1, 1, 0},
        {"2024-03-04", 2, 1, 1, 0},
        {"2024-03-05", 2, 1, 0, 0}},
       {{"2024-03-02", 2, 1, 0, 0},
        {"2024-03-03", 0, 0, 0, 1},
        {"2024-03-04", 95, 1, 0, 1},
        {"2024-03-05", 2, 1, 0, 0}}},
      {"a correction inside a gap splits it",
       {"2024-03-01;100", "2024-03-05;108"},
       {E("2024-03-02", kCorrect, 102)},
       {{"2024-03-02", 2, 1, 0, 0},
        {"2024-03-03", 2, 1, 1, 0},
        {"2024-03-04", 2, 1, 1, 0},
        {"2024-03-05", 2, 1, 1, 0}},
       {{"2024-03-02", 2, 1, 1, 0},
        {"2024-03-03", 2, 1, 1, 0},
        {"2024-03-04", 2, 1, 1, 0},
        {"2024-03-05", 2, 1, 1, 0}}},
      {"a misread corrected",
       {"2024-03-01;100", "2024-03-02;1", "2024-03-03;104"},
       {E("2024-03-02", kCorrect, 102)},
       {{"2024-03-02", 2, 1, 0, 0}, {"2024-03-03", 2, 1, 0, 0}},
       {{"2024-03-02", 0, 0, 0, 1}, {"2024-03-03", 103, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportOptions options;
    options.by = PeriodKind::kDay;
    // Has to run before the events are set, since both builds share the same options.
    ExpectPeriods(BuildReport(Readings(c.lines), options), c.without);
    options.events = EventList(c.events);
    const UseReport report = BuildReport(Readings(c.lines), options);
    ExpectPeriods(report, c.with_events);
    // An event that finds nothing to act on leaves a note, so an empty list shows that each one
    // applied.
    EXPECT_TRUE(report.notes.empty());
    // The count must take the events into account too; the options of the counting test above hold
    // none.
    EXPECT_EQ(CountReportPeriods(Readings(c.lines), options),
              static_cast<long long>(c.with_events.size()));
  }
}

TEST(UseReportTest, ListsEachEventWithItsPeriod) {
  ReportOptions options;
  options.has_events = true;
  // Given out of order on purpose, since the report must list them by day. The correction to 99
  // comes before the first reading and gives February its use; the new meter from 0 on March 20
  // makes the later 20 a rise instead of a fall.
  options.events = EventList({E("2024-04-02", EventKind::kIgnore),
                              E("2024-02-01", EventKind::kCorrect, 99),
                              E("2024-03-20", EventKind::kMeterChange, 0)});
  const UseReport report = BuildReport(
      Readings({"2024-03-01;100", "2024-03-19;110", "2024-04-30;20"}), options);
  EXPECT_TRUE(report.has_events);
  ASSERT_EQ(report.periods.size(), 3u);  // February, March, April
  ASSERT_EQ(report.events.size(), 3u);
  EXPECT_EQ(report.events[0].event.day, D("2024-02-01"));
  // The period is an index into the report's periods, here the months, not a date.
  EXPECT_EQ(report.events[0].period, 0u);
  EXPECT_EQ(report.events[1].period, 1u);
  // The ignore has no reading on its day: the report says so.
  EXPECT_EQ(report.events[2].period, 2u);
  EXPECT_EQ(report.notes,
            std::vector<std::string>{"2024-04-02: no reading to ignore"});

  // An event before every period is listed without one.
  options.events = EventList({E("2023-12-01", EventKind::kIgnore)});
  // The readings give March 2 as the only day with use, so December's event has no period to point
  // to, yet it must not be dropped from the list.
  const UseReport before =
      BuildReport(Readings({"2024-03-01;100", "2024-03-02;110"}), options);
  ASSERT_EQ(before.events.size(), 1u);
  EXPECT_EQ(before.events[0].period, std::nullopt);
}

}  // namespace
}  // namespace torvalin
