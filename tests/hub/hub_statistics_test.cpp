#include "hub/hub_statistics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/utc_offset.h"
#include "report/report_inputs.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using namespace std::chrono_literals;
using torvalin::testing::TempFolder;

// The day rows' tests set POSIX TZ rules, which Windows's C library does
// not read.
#ifndef _WIN32
struct Row {
  const char* start;
  double sum;
  std::optional<double> state = std::nullopt;
};

void ExpectRows(const HubStatistic& statistic, const std::vector<Row>& rows) {
  SCOPED_TRACE(statistic.statistic_id);
  ASSERT_EQ(statistic.rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(statistic.rows[i].start, rows[i].start);
    EXPECT_DOUBLE_EQ(statistic.rows[i].sum, rows[i].sum) << rows[i].start;
    EXPECT_EQ(statistic.rows[i].state, rows[i].state) << rows[i].start;
  }
}

class HubStatisticsTest : public ::testing::Test {
 protected:
  // The report's inputs as the files the user keeps.
  std::vector<HubStatistic> Build(const std::string& events,
                                  const std::string& on_the_30th = "110") {
    ReportFiles files;
    files.csv_file = folder_.Write("Values.csv",
                                   "Date;Value\r\n"
                                   "2026-03-27;100\r\n"
                                   "2026-03-28;101.5\r\n"
                                   "2026-03-29;103\r\n"
                                   "2026-03-30;" +
                                       on_the_30th +
                                       "\r\n"
                                       "2026-03-31;105\r\n");
    // Twice the price from the 30th, with a standing charge all along.
    files.tariffs_file = folder_.Write("Tariffs.csv",
                                       "From;Factor;Price;PerDay\r\n"
                                       "2026-03-01;10;0.1;0.5\r\n"
                                       "2026-03-30;10;0.2;0.5\r\n");
    files.events_file = folder_.Write("Events.csv", events);
    ReportOptions options;
    const std::vector<Reading> readings = LoadReportInputs(files, options);
    return BuildHubStatistics(readings, options, "gas",
                              LocalUtcOffsetAtStartOf);
  }

  TempFolder folder_;
};

// By hand: the use 1.5, 1.5, 1 and 1 once the 30th's misread is ignored
// (103 to 105 shared by two days), 10 kWh each; the cost the energy at
// 0.1, then 0.2 from the 30th, and 0.5 a day. Berlin's clocks go forward
// on the 29th, so the 30th starts at +02:00.
TEST_F(HubStatisticsTest, SumsTheReportsDaysUnderTheEventsFromLocalMidnight) {
  const testing::ScopedEnvironment zone("TZ", "Europe/Berlin");
  const std::vector<HubStatistic> statistics = Build(
      "Date;Event;Value;OldValue;Note\r\n2026-03-30;ignore;;;misread\r\n");
  ASSERT_EQ(statistics.size(), 3u);
  EXPECT_EQ(statistics[0].statistic_id, "torvalin:gas_volume");
  EXPECT_EQ(statistics[0].unit, "m³");
  EXPECT_EQ(statistics[0].unit_class, "volume");
  ExpectRows(statistics[0], {{"2026-03-28T00:00:00+01:00", 1.5, 101.5},
                             {"2026-03-29T00:00:00+01:00", 3, 103},
                             {"2026-03-30T00:00:00+02:00", 4},
                             {"2026-03-31T00:00:00+02:00", 5, 105}});
  EXPECT_EQ(statistics[1].statistic_id, "torvalin:gas_energy");
  EXPECT_EQ(statistics[1].unit, "kWh");
  EXPECT_EQ(statistics[1].unit_class, "energy");
  ExpectRows(statistics[1], {{"2026-03-28T00:00:00+01:00", 15},
                             {"2026-03-29T00:00:00+01:00", 30},
                             {"2026-03-30T00:00:00+02:00", 40},
                             {"2026-03-31T00:00:00+02:00", 50}});
  EXPECT_EQ(statistics[2].statistic_id, "torvalin:gas_cost");
  EXPECT_EQ(statistics[2].unit, "EUR");
  EXPECT_EQ(statistics[2].unit_class, std::nullopt);
  ExpectRows(statistics[2], {{"2026-03-28T00:00:00+01:00", 2},
                             {"2026-03-29T00:00:00+01:00", 4},
                             {"2026-03-30T00:00:00+02:00", 6.5},
                             {"2026-03-31T00:00:00+02:00", 9}});
}

// A misread of a digit too many on the 30th the report leaves out without
// an event, as the 31st came back to the meter's course: the hub gets the
// same rows as with the event.
TEST_F(HubStatisticsTest, LeavesOutWhatTheReportLeavesOut) {
  const testing::ScopedEnvironment zone("TZ", "UTC");
  const std::vector<HubStatistic> with_event = Build(
      "Date;Event;Value;OldValue;Note\r\n2026-03-30;ignore;;;misread\r\n");
  const std::vector<HubStatistic> without =
      Build("Date;Event;Value;OldValue;Note\r\n", "1100");
  ASSERT_EQ(without.size(), with_event.size());
  ASSERT_EQ(without[0].rows.size(), 4u);
  EXPECT_EQ(without[0].rows[2].start, "2026-03-30T00:00:00+00:00");
  for (std::size_t i = 0; i < without.size(); ++i) {
    ASSERT_EQ(without[i].rows.size(), with_event[i].rows.size());
    for (std::size_t row = 0; row < without[i].rows.size(); ++row) {
      EXPECT_DOUBLE_EQ(without[i].rows[row].sum, with_event[i].rows[row].sum);
    }
  }
}
#endif

TEST(HubStartText, WritesLocalMidnightWithTheDaysOffset) {
  struct Case {
    std::chrono::sys_days day;
    std::chrono::minutes offset;
    const char* text;
  };
  using std::chrono::January;
  using std::chrono::March;
  const Case cases[] = {
      {2026y / March / 29, 60min, "2026-03-29T00:00:00+01:00"},
      {2026y / March / 30, 120min, "2026-03-30T00:00:00+02:00"},
      {2026y / January / 5, -300min, "2026-01-05T00:00:00-05:00"},
      {2026y / January / 5, 330min, "2026-01-05T00:00:00+05:30"},
      {2026y / January / 5, -570min, "2026-01-05T00:00:00-09:30"},
      {2026y / January / 5, 0min, "2026-01-05T00:00:00+00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HubStartText(c.day, c.offset), c.text);
  }
}

// The recorder's schema: its metadata with mean_type and unit_class, and
// the rows in batches of kHubBatchRows, each with its start and sum.
TEST(HubImportMessages, CarryEveryRowOnceInBatchesTheHubTakes) {
  HubStatistic statistic;
  statistic.statistic_id = "torvalin:gas_cost";
  statistic.name = "Torvalin gas cost";
  statistic.unit = "EUR";
  const std::size_t days = 2 * kHubBatchRows + 3;
  for (std::size_t i = 0; i < days; ++i) {
    const Day day = Day(2020y / 1 / 1) + std::chrono::days(i);
    statistic.rows.push_back(
        {day, HubStartText(day, 0min), static_cast<double>(i), std::nullopt});
  }
  const std::vector<nlohmann::json> messages = HubImportMessages({statistic});
  ASSERT_EQ(messages.size(), 3u);
  std::size_t seen = 0;
  for (const nlohmann::json& message : messages) {
    EXPECT_EQ(message["type"], "recorder/import_statistics");
    EXPECT_FALSE(message.contains("id"));
    EXPECT_EQ(message["metadata"],
              nlohmann::json::parse(R"({"has_sum": true, "mean_type": 0,
                  "name": "Torvalin gas cost", "source": "torvalin",
                  "statistic_id": "torvalin:gas_cost", "unit_class": null,
                  "unit_of_measurement": "EUR"})"));
    EXPECT_LE(message["stats"].size(), kHubBatchRows);
    for (const nlohmann::json& row : message["stats"]) {
      EXPECT_EQ(row["start"], statistic.rows[seen].start);
      EXPECT_EQ(row["sum"], static_cast<double>(seen));
      EXPECT_FALSE(row.contains("state"));
      ++seen;
    }
  }
  EXPECT_EQ(seen, days);
}

}  // namespace
}  // namespace torvalin
