// Every combination of the report's columns written as the table, the CSV
// file and the JSON, against the output kept in golden/: a column moved,
// renamed or written otherwise shows here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "report/report_formats.h"

namespace torvalin {
namespace {

struct Columns {
  const char* name;  // of the golden file
  PeriodKind by = PeriodKind::kMonth;
  bool energy = false;
  bool cost = false;
  bool paid = false;
  bool previous = false;
  bool forecast = false;
  bool temperatures = false;
  bool events = false;
};

// Two periods and the total, each figure its columns ask for filled in;
// the second period lacks the year before, the first the forecast; with
// the year before, the second is the open one.
UseReport ReportWith(const Columns& columns) {
  UseReport report;
  report.by = columns.by;
  report.has_energy = columns.energy;
  report.has_cost = columns.cost;
  report.has_paid = columns.paid;
  report.has_previous = columns.previous;
  report.has_forecast = columns.forecast;
  report.has_temperatures = columns.temperatures;
  report.has_events = columns.events;
  const auto period = [&](std::string name, double use, long long days) {
    PeriodUse p;
    p.name = std::move(name);
    p.use = use;
    p.days = days;
    p.estimated = days / 3;
    p.anomalies = days / 10;
    if (columns.energy) p.energy = use * 10.25;
    if (columns.cost) p.cost = use * 0.875 + 3;
    if (columns.paid) {
      p.paid = 40;
      if (p.cost) p.balance = *p.cost - 40;
    }
    if (columns.temperatures) {
      p.degree_days = days * 7.5;
      p.use_per_degree_day = use / p.degree_days;
      p.no_temperature = days / 4;
    }
    return p;
  };
  report.periods.push_back(period("2024-01", 31.125, 31));
  report.periods.push_back(period("2024-02", 12.5, 12));
  report.total = period("Total", 43.625, 43);
  if (columns.previous) {
    UseFigures before{25, std::nullopt, std::nullopt, std::nullopt};
    if (columns.energy) before.energy = 256.25;
    if (columns.cost) before.cost = 24.875;
    if (columns.temperatures) before.use_per_degree_day = 0.125;
    report.periods[0].previous = before;
    report.periods[0].change = 24.5;
    // The second is still open: the year before, had it one, would hold
    // the same days.
    report.periods[1].open_until = *ParseDateText("2024-02-12");
  }
  if (columns.forecast) {
    UseFigures whole{29.75, std::nullopt, std::nullopt, std::nullopt};
    if (columns.energy) whole.energy = 304.9375;
    if (columns.cost) whole.cost = 29.03125;
    if (columns.paid) {
      whole.paid = 480;
      whole.instalments = 12;
      if (whole.cost) whole.balance = *whole.cost - 480;
    }
    report.periods[1].forecast = whole;
  }
  if (columns.events) {
    report.events.push_back({{*ParseDateText("2024-01-10"), EventKind::kIgnore,
                              std::nullopt, "misread \"8\"", 1},
                             0});
    report.events.push_back(
        {{*ParseDateText("2024-05-01"), EventKind::kMeterChange, 0.5, "", 2},
         std::nullopt});
    report.notes.push_back("2024-05-01: a note");
  }
  return report;
}

// The outputs of |report|: the table and the CSV file with each
// separator, then the JSON.
std::string Outputs(const UseReport& report) {
  std::string out;
  for (const char* separator : {".", ","}) {
    out += FormatTable(report, separator);
    out += FormatCsv(report, separator);
  }
  return out + FormatJson(report);
}

std::string Golden(const std::string& name) {
  std::ifstream in(std::string(TORVALIN_GOLDEN_DIR) + "/" + name + ".txt",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ColumnsTest : public ::testing::TestWithParam<Columns> {};

TEST_P(ColumnsTest, EveryFormatKeepsItsColumnsByteForByte) {
  const Columns& columns = GetParam();
  const std::string golden = Golden(columns.name);
  ASSERT_FALSE(golden.empty()) << "golden/" << columns.name << ".txt";
  EXPECT_EQ(Outputs(ReportWith(columns)), golden);
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, ColumnsTest,
    ::testing::Values(
        Columns{.name = "plain"},
        Columns{.name = "energy_and_cost", .energy = true, .cost = true},
        Columns{.name = "cost_alone", .cost = true},
        Columns{.name = "bill",
                .by = PeriodKind::kBill,
                .energy = true,
                .cost = true,
                .paid = true},
        Columns{.name = "compare", .previous = true},
        Columns{.name = "compare_priced_with_temperatures",
                .energy = true,
                .cost = true,
                .previous = true,
                .temperatures = true},
        Columns{.name = "forecast", .forecast = true},
        Columns{.name = "forecast_priced",
                .energy = true,
                .cost = true,
                .forecast = true},
        Columns{.name = "temperatures", .temperatures = true},
        Columns{.name = "events", .events = true},
        Columns{.name = "everything",
                .by = PeriodKind::kBill,
                .energy = true,
                .cost = true,
                .paid = true,
                .previous = true,
                .forecast = true,
                .temperatures = true,
                .events = true}),
    [](const ::testing::TestParamInfo<Columns>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace torvalin
