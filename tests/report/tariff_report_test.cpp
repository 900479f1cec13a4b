// The report that checks a gas bill: cost per day and period under a
// tariff ledger, billing years and their instalments, the year before, the
// heating degree days and the forecast. Every expected figure below is
// worked out by hand from the readings, the rows and the temperatures.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report/tariff_ledger.h"
#include "report/temperatures.h"
#include "report/use_report.h"
#include "support/reading_lines.h"

namespace torvalin {
namespace {

using testing::D;
using testing::Readings;

TariffLedger Ledger(const std::vector<std::string>& lines) {
  TariffLedgerReader reader("Tariffs.csv");
  for (const std::string& line : lines) reader.AddLine(line);
  return reader.Finish();
}

const PeriodUse* Find(const UseReport& report, const std::string& name) {
  for (const PeriodUse& period : report.periods) {
    if (period.name == name) return &period;
  }
  ADD_FAILURE() << "no period " << name;
  return nullptr;
}

void ExpectAmount(const std::optional<double>& actual,
                  std::optional<double> expected, const std::string& what) {
  ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
  if (expected) {
    EXPECT_NEAR(*actual, *expected, 1e-9) << what;
  }
}

struct PeriodCase {
  const char* name;
  double use;
  std::optional<double> energy;
  std::optional<double> cost;
};

struct LedgerCase {
  const char* what;
  std::vector<std::string> readings;
  std::vector<std::string> ledger;
  PeriodKind by;
  std::vector<PeriodCase> periods;
  std::vector<std::string> notes;
};

TEST(TariffReportTest, EachDayIsPricedByTheRowHoldingOnIt) {
  const LedgerCase cases[] = {
      {"a price change on the 15th: 14 days at 1, 17 at 2",
       {"2024-02-29;100", "2024-03-31;131"},
       {"From;Price", "2024-03-01;1", "2024-03-15;2"},
       PeriodKind::kMonth,
       {{"2024-03", 31, std::nullopt, 14 * 1.0 + 17 * 2.0}},
       {}},
      {"the standing charge of a gap without a rise and of the days after "
       "a fall, which have no use",
       {"2024-03-01;100", "2024-03-05;100", "2024-03-08;90"},
       {"From;Price;PerDay", "2024-01-01;1;0,5"},
       PeriodKind::kMonth,
       {{"2024-03", 0, std::nullopt, 7 * 0.5}},
       {}},
      {"the factor is the calorific value times the z-number",
       {"2024-03-01;100", "2024-03-02;110"},
       {"From;CalorificValue;ZNumber;Price", "2024-01-01;11,2;0,95;0,1"},
       PeriodKind::kDay,
       {{"2024-03-02", 10, 10 * 11.2 * 0.95, 10 * 11.2 * 0.95 * 0.1}},
       {}},
      {"an empty cell takes the row before's: the factor stays 10",
       {"2024-03-01;100", "2024-03-02;101", "2024-03-03;103"},
       {"From;Factor;Price;PerDay", "2024-03-01;10;0,1;1", "2024-03-03;;0,2;"},
       PeriodKind::kDay,
       {{"2024-03-02", 1, 10, 10 * 0.1 + 1},
        {"2024-03-03", 2, 20, 20 * 0.2 + 1}},
       {}},
      {"the days before the first row have neither energy nor cost",
       {"2023-11-30;100", "2024-01-31;162"},
       {"From;Factor;Price", "2024-01-01;10;0,1"},
       PeriodKind::kMonth,
       {{"2023-12", 31, std::nullopt, std::nullopt}, {"2024-01", 31, 310, 31}},
       {"no tariff before 2024-01-01: 31 days without cost"}},
  };
  for (const LedgerCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReportOptions options;
    options.by = c.by;
    options.tariffs = Ledger(c.ledger);
    const UseReport report = BuildReport(Readings(c.readings), options);
    ASSERT_EQ(report.periods.size(), c.periods.size());
    double total_use = 0;
    std::optional<double> total_cost;
    for (const PeriodCase& expected : c.periods) {
      const PeriodUse* period = Find(report, expected.name);
      if (period == nullptr) continue;
      EXPECT_NEAR(period->use, expected.use, 1e-9);
      ExpectAmount(period->energy, expected.energy, "energy");
      ExpectAmount(period->cost, expected.cost, "cost");
      total_use += expected.use;
      if (expected.cost) total_cost = total_cost.value_or(0) + *expected.cost;
    }
    EXPECT_NEAR(report.total.use, total_use, 1e-9);
    ExpectAmount(report.total.cost, total_cost, "total cost");
    EXPECT_EQ(report.notes, c.notes);
  }
}

TEST(TariffReportTest, WithoutAPerDayChargeTheDaysAfterAFallShowOnlyItsDay) {
  // As without a ledger: 2 to 3 give nothing, 4 holds the anomaly.
  ReportOptions options;
  options.by = PeriodKind::kDay;
  options.tariffs = Ledger({"From;Price", "2024-01-01;1"});
  const UseReport report = BuildReport(
      Readings({"2024-03-01;100", "2024-03-04;3", "2024-03-05;4"}), options);
  ASSERT_EQ(report.periods.size(), 2u);
  EXPECT_EQ(report.periods[0].name, "2024-03-04");
  EXPECT_EQ(report.periods[0].anomalies, 1);
  ExpectAmount(report.periods[0].cost, 0.0, "cost of the fall");
  ExpectAmount(report.periods[1].cost, 1.0, "cost of the rise");
}

TEST(TariffReportTest, OptionsWinOverTheLedgerOnEveryDay) {
  const std::vector<Reading> readings =
      Readings({"2023-12-31;100", "2024-01-02;102", "2024-01-03;104"});
  ReportOptions options;
  options.by = PeriodKind::kDay;
  options.tariffs = Ledger({"From;Factor;Price;PerDay", "2024-01-02;10;0,1;1"});
  options.price = 0.5;
  const UseReport report = BuildReport(readings, options);
  // 01-01, before the ledger, takes the option's price per unit of reading;
  // the ledger's factor and standing charge stand after it.
  ExpectAmount(Find(report, "2024-01-01")->energy, std::nullopt, "energy");
  ExpectAmount(Find(report, "2024-01-01")->cost, 1 * 0.5, "cost");
  ExpectAmount(Find(report, "2024-01-03")->cost, 2 * 10 * 0.5 + 1, "cost");
  EXPECT_TRUE(report.notes.empty());

  options.price.reset();
  options.factor = 2;
  const UseReport with_factor = BuildReport(readings, options);
  ExpectAmount(Find(with_factor, "2024-01-03")->energy, 2 * 2.0, "energy");
  ExpectAmount(Find(with_factor, "2024-01-03")->cost, 2 * 2 * 0.1 + 1, "cost");
  ExpectAmount(Find(with_factor, "2024-01-01")->cost, std::nullopt, "cost");
}

TEST(TariffReportTest, BillingYearsAddTheInstalmentsDueUpToTheLastReading) {
  // 10 units a day from 2024-09-01 to 2025-03-15 (196 days), 0.1 each; 50
  // due on the first of each month, 60 from 2025-01-01: four of 50 and
  // three of 60 by 2025-03-01; the 2025-04-01 one lies after the reading.
  ReportOptions options;
  options.by = PeriodKind::kBill;
  options.billing_start = std::chrono::September / 1;
  options.tariffs =
      Ledger({"From;Price;Instalment", "2024-09-01;0,1;50", "2025-01-01;;60"});
  const UseReport report =
      BuildReport(Readings({"2024-08-31;1000", "2025-03-15;2960"}), options);
  ASSERT_TRUE(report.has_paid);
  ASSERT_EQ(report.periods.size(), 1u);
  const PeriodUse& year = report.periods[0];
  EXPECT_EQ(year.name, "2024-09-01");
  EXPECT_NEAR(year.use, 1960, 1e-9);
  ExpectAmount(year.cost, 196, "cost");
  ExpectAmount(year.paid, 4 * 50 + 3 * 60, "paid");
  ExpectAmount(year.balance, 196 - (4 * 50 + 3 * 60.0), "balance");
  ExpectAmount(report.total.balance, *year.balance, "total balance");

  // The month view has no instalments.
  options.by = PeriodKind::kMonth;
  EXPECT_FALSE(
      BuildReport(Readings({"2024-08-31;1000", "2025-03-15;2960"}), options)
          .has_paid);
}

// Daily readings from |first| to |last|, rising by |daily| a day.
std::vector<std::string> Daily(const char* first, const char* last,
                               double start, double daily) {
  std::vector<std::string> lines;
  double value = start;
  for (Day day = D(first); day <= D(last); day += std::chrono::days(1)) {
    lines.push_back(DateText(day) + ";" + std::to_string(value));
    value += daily;
  }
  return lines;
}

TEST(TariffReportTest, ComparesEachPeriodWithTheSameOneAYearBefore) {
  struct Case {
    const char* what;
    PeriodKind by;
    const char* period;
    std::optional<double> previous;
  };
  // 1 a day through 2019 and 2020, 2 a day from 2021 on.
  std::vector<std::string> lines = Daily("2018-12-31", "2020-12-31", 1, 1);
  for (const std::string& line :
       Daily("2021-01-01", "2021-03-31", 732 + 2, 2)) {
    lines.push_back(line);
  }
  const std::vector<Reading> readings = Readings(lines);
  const Case cases[] = {
      {"a month", PeriodKind::kMonth, "2021-03", 31},
      {"2020-W53: 2019 has no week 53", PeriodKind::kWeek, "2020-W53",
       std::nullopt},
      {"2021-W01 and 2020-W01", PeriodKind::kWeek, "2021-W01", 7},
      {"February 29 and February 28 of the year before", PeriodKind::kDay,
       "2020-02-29", 1},
      {"a day whose year before has no reading", PeriodKind::kDay, "2019-01-05",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportOptions options;
    options.by = c.by;
    options.compare = true;
    options.from = D("2019-01-01");  // the year before counts all the same
    const UseReport report = BuildReport(readings, options);
    EXPECT_TRUE(report.has_previous);
    const PeriodUse* period = Find(report, c.period);
    ASSERT_NE(period, nullptr);
    ASSERT_EQ(period->previous.has_value(), c.previous.has_value());
    if (!c.previous) {
      EXPECT_FALSE(period->change);
      continue;
    }
    EXPECT_NEAR(period->previous->use, *c.previous, 1e-9);
    ASSERT_TRUE(period->change);
    EXPECT_NEAR(*period->change,
                (period->use - *c.previous) / *c.previous * 100, 1e-9);
  }
  ReportOptions from_2021;
  from_2021.compare = true;
  from_2021.from = D("2021-01-01");
  const UseReport report = BuildReport(readings, from_2021);
  ASSERT_EQ(report.periods.size(), 3u);
  ASSERT_TRUE(report.periods[0].previous);
  EXPECT_NEAR(report.periods[0].previous->use, 31, 1e-9);
  EXPECT_NEAR(*report.periods[0].change, 100, 1e-9);
}

TEST(TariffReportTest, ForecastsTheOpenPeriodFromTheYearBeforeOrTheRecentMean) {
  // The year before: 2 a day in January 2023. This January's ten days so
  // far use 29 (2 on the 1st, then 3 a day) against 20 then: the 21 days
  // left are forecast at 2 × 29 / 20 each.
  std::vector<std::string> lines = Daily("2022-12-31", "2024-01-01", 100, 2);
  const double at_new_year = 100 + 2 * 366;
  for (const std::string& line :
       Daily("2024-01-02", "2024-01-10", at_new_year + 3, 3)) {
    lines.push_back(line);
  }
  ReportOptions options;
  options.forecast = true;
  options.tariffs = Ledger({"From;Price;PerDay", "2022-01-01;0,1;1"});
  const UseReport with_year_before = BuildReport(Readings(lines), options);
  ASSERT_TRUE(with_year_before.has_forecast);
  const PeriodUse& january = with_year_before.periods.back();
  EXPECT_EQ(january.name, "2024-01");
  ASSERT_TRUE(january.forecast);
  // January 1 rose by 2, the nine days after by 3 each.
  EXPECT_NEAR(january.use, 2 + 27, 1e-9);
  const double scale = 29.0 / 20;  // over the same ten days of 2023
  EXPECT_NEAR(january.forecast->use, 29 + 21 * 2 * scale, 1e-9);
  ExpectAmount(january.forecast->cost, (29 + 21 * 2 * scale) * 0.1 + 31 * 1.0,
               "forecast cost");
  for (size_t i = 0; i + 1 < with_year_before.periods.size(); ++i) {
    EXPECT_FALSE(with_year_before.periods[i].forecast);
  }

  // Without a year before: the mean of the last 28 measured days, here
  // the nine of January.
  const UseReport without =
      BuildReport(Readings(Daily("2024-01-01", "2024-01-10", 100, 3)), options);
  ASSERT_TRUE(without.periods.back().forecast);
  EXPECT_NEAR(without.periods.back().forecast->use, 27 + 21 * 3, 1e-9);

  // A period that ends with the last reading has nothing left to forecast.
  options.by = PeriodKind::kDay;
  EXPECT_FALSE(BuildReport(Readings(lines), options).has_forecast);
}

TemperatureSeries Temperatures(const std::vector<std::string>& lines) {
  TemperaturesReader reader("Temperatures.csv");
  reader.AddLine("Date;Temperature");
  for (const std::string& line : lines) reader.AddLine(line);
  return reader.Finish();
}

// Readings and a heating limit within their bounds may still be next to
// nothing (1e-310): divided by them, a change, a use per degree day and a
// forecast from the year before were infinite, "INF" in the table and
// "null" in the JSON, and the forecast's cost with them.
TEST(TariffReportTest,
     AFigureBeyondADoubleIsNoneAndTheForecastGoesByRecentDays) {
  // January 2023 uses 1e-310 in all; 10^6 over the 334 days up to
  // 2024-01-01, then 10 a day up to the 10th.
  std::vector<std::string> lines = {"2022-12-31;1e-310", "2023-02-01;2e-310"};
  for (const std::string& line : Daily("2024-01-01", "2024-01-10", 1e6, 10)) {
    lines.push_back(line);
  }
  const std::vector<Reading> readings = Readings(lines);
  ReportOptions options;
  options.compare = true;
  options.forecast = true;
  options.tariffs = Ledger({"From;Price", "2022-01-01;1000000"});
  const UseReport report = BuildReport(readings, options);
  const PeriodUse* january = Find(report, "2024-01");
  ASSERT_NE(january, nullptr);
  ASSERT_TRUE(january->previous);
  EXPECT_FALSE(january->change);
  ASSERT_TRUE(january->forecast);
  EXPECT_NEAR(january->use, 1e6 / 334 + 9 * 10, 1e-6);
  // The mean of the recent measured days, 10, for the 21 days left.
  const double whole = january->use + 21 * 10;
  EXPECT_NEAR(january->forecast->use, whole, 1e-6);
  ASSERT_TRUE(january->forecast->cost);
  EXPECT_NEAR(*january->forecast->cost, whole * 1e6, 1e-3);

  options = {};
  options.by = PeriodKind::kDay;
  options.heating_limit = 1e-310;
  options.temperatures = Temperatures({"2024-01-05;0"});
  const UseReport per_degree_day = BuildReport(readings, options);
  const PeriodUse* day = Find(per_degree_day, "2024-01-05");
  ASSERT_NE(day, nullptr);
  EXPECT_GT(day->degree_days, 0);
  EXPECT_FALSE(day->use_per_degree_day);
}

TEST(TariffReportTest, DegreeDaysCountTheCoveredDaysThatHaveATemperature) {
  // 2 a day from 03-02 to 03-05; 03-04 has no temperature, and 03-01 (the
  // first reading's day) and 03-06 are not covered.
  const std::vector<Reading> readings =
      Readings({"2024-03-01;100", "2024-03-05;108"});
  ReportOptions options;
  options.temperatures =
      Temperatures({"2024-03-01;-20", "2024-03-02;10", "2024-03-03;16",
                    "2024-03-05;5", "2024-03-06;-20"});
  struct Case {
    double limit;
    double degree_days;
  };
  for (const Case& c : {Case{15, 5 + 0 + 10}, Case{18, 8 + 2 + 13}}) {
    SCOPED_TRACE(c.limit);
    options.heating_limit = c.limit;
    const UseReport report = BuildReport(readings, options);
    ASSERT_TRUE(report.has_temperatures);
    ASSERT_EQ(report.periods.size(), 1u);
    const PeriodUse& march = report.periods[0];
    EXPECT_NEAR(march.degree_days, c.degree_days, 1e-9);
    EXPECT_EQ(march.no_temperature, 1);
    ExpectAmount(march.use_per_degree_day, 8 / c.degree_days, "per degree day");
    EXPECT_NEAR(report.total.degree_days, c.degree_days, 1e-9);
  }

  // A summer day has no degree days, so no use per degree day.
  options.heating_limit = 15;
  options.temperatures = Temperatures(
      {"2024-03-02;20", "2024-03-03;20", "2024-03-04;20", "2024-03-05;20"});
  const UseReport summer = BuildReport(readings, options);
  EXPECT_EQ(summer.periods[0].degree_days, 0);
  EXPECT_FALSE(summer.periods[0].use_per_degree_day);

  // With the year before: its use per degree day beside.
  options.temperatures = Temperatures({"2023-03-02;5", "2024-03-02;10"});
  options.compare = true;
  options.by = PeriodKind::kDay;
  const UseReport compared =
      BuildReport(Readings({"2023-03-01;50", "2023-03-02;53", "2024-03-01;100",
                            "2024-03-02;102"}),
                  options);
  const PeriodUse* day = Find(compared, "2024-03-02");
  ASSERT_NE(day, nullptr);
  ExpectAmount(day->use_per_degree_day, 2 / 5.0, "this year");
  ASSERT_TRUE(day->previous);
  ExpectAmount(day->previous->use_per_degree_day, 3 / 10.0, "the year before");
}

TEST(TariffReportTest, WithoutAYearBeforeTheForecastFollowsItsDegreeDays) {
  // Nine measured days, 1 + 0.5 a degree day, each with i degree days
  // (2024-01-02 has 1, ... 2024-01-10 has 9): 31.5 so far. A year before,
  // the 20 days from 2023-01-11 had 4 degree days each (so 3 a day), and
  // 2023-01-31 no temperature (so the mean of the nine, 5, gives 3.5).
  std::vector<std::string> lines = {"2024-01-01;100"};
  std::vector<std::string> temperatures;
  double value = 100;
  for (int i = 1; i <= 9; ++i) {
    const Day day = D("2024-01-01") + std::chrono::days(i);
    value += 1 + 0.5 * i;
    lines.push_back(DateText(day) + ";" + std::to_string(value));
    temperatures.push_back(DateText(day) + ";" + std::to_string(15 - i));
  }
  for (Day day = D("2023-01-11"); day <= D("2023-01-30");
       day += std::chrono::days(1)) {
    temperatures.push_back(DateText(day) + ";11");
  }
  ReportOptions options;
  options.forecast = true;
  options.temperatures = Temperatures(temperatures);
  const UseReport report = BuildReport(Readings(lines), options);
  ASSERT_TRUE(report.periods.back().forecast);
  EXPECT_NEAR(report.periods.back().use, 31.5, 1e-6);
  EXPECT_NEAR(report.periods.back().forecast->use, 31.5 + 20 * 3 + 3.5, 1e-6);

  // Without temperatures, the mean of the nine days: 3.5 each.
  options.temperatures = TemperatureSeries();
  EXPECT_NEAR(
      BuildReport(Readings(lines), options).periods.back().forecast->use,
      31.5 + 21 * 3.5, 1e-6);
}

TEST(TariffReportTest, TheOpenBillingYearsForecastSettlesEveryInstalmentDue) {
  // 10 units a day at 0.1 up to 2025-03-15, measured each day, in the
  // billing year from 2024-09-01 to 2025-08-31; no year before, so the 169
  // days left are forecast at the recent mean, 10 a day. 50 fall due on
  // the first of each month up to December, 60 from January on.
  struct Case {
    const char* what;
    const char* first_reading;
    std::optional<Day> from;
    double cost;
    double paid;
    long long instalments;
    std::optional<double> balance;
    double forecast_cost;
    double forecast_paid;
    long long forecast_instalments;
    std::optional<double> forecast_balance;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"the whole year: 196 days so far, 365 at its end",
       "2024-08-31",
       std::nullopt,
       196 * 1.0,
       4 * 50 + 3 * 60,
       7,
       196 - (4 * 50 + 3 * 60.0),
       365 * 1.0,
       4 * 50 + 8 * 60,
       12,
       365 - (4 * 50 + 8 * 60.0),
       {}},
      {"--from 2024-12-01: the cost and the instalments from then on",
       "2024-08-31",
       D("2024-12-01"),
       105 * 1.0,
       50 + 3 * 60,
       4,
       105 - (50 + 3 * 60.0),
       (105 + 169) * 1.0,
       50 + 8 * 60,
       9,
       (105 + 169) - (50 + 8 * 60.0),
       {}},
      {"readings from 2024-10-15 only: the instalments of September and "
       "October stand against no cost, so no balance",
       "2024-10-15",
       std::nullopt,
       151 * 1.0,
       4 * 50 + 3 * 60,
       7,
       std::nullopt,
       (151 + 169) * 1.0,
       4 * 50 + 8 * 60,
       12,
       std::nullopt,
       {"billing year 2024-09-01: readings only from 2024-10-15 on, so no "
        "balance"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportOptions options;
    options.by = PeriodKind::kBill;
    options.billing_start = std::chrono::September / 1;
    options.forecast = true;
    options.from = c.from;
    options.tariffs = Ledger(
        {"From;Price;Instalment", "2024-09-01;0,1;50", "2025-01-01;;60"});
    const double start =
        1000 + 10 * (D(c.first_reading) - D("2024-08-31")).count();
    const UseReport report = BuildReport(
        Readings(Daily(c.first_reading, "2025-03-15", start, 10)), options);
    ASSERT_TRUE(report.has_paid);
    ASSERT_EQ(report.periods.size(), 1u);
    const PeriodUse& year = report.periods[0];
    ExpectAmount(year.cost, c.cost, "cost so far");
    ExpectAmount(year.paid, c.paid, "paid so far");
    EXPECT_EQ(year.instalments, c.instalments);
    ExpectAmount(year.balance, c.balance, "balance now");
    ExpectAmount(report.total.balance, c.balance, "the total's balance");
    ASSERT_TRUE(year.forecast);
    ExpectAmount(year.forecast->cost, c.forecast_cost, "expected cost");
    ExpectAmount(year.forecast->paid, c.forecast_paid, "every instalment");
    EXPECT_EQ(year.forecast->instalments, c.forecast_instalments);
    ExpectAmount(year.forecast->balance, c.forecast_balance, "settlement");
    EXPECT_EQ(report.notes, c.notes);
  }
}

// Readings that rise 1 a day through 2023, 2 a day through 2024 and 3 a
// day in 2025, up to |last|.
std::vector<Reading> RisingYearByYear(const char* last) {
  std::vector<std::string> lines = Daily("2022-12-31", "2023-12-31", 1000, 1);
  const auto add = [&lines](const char* first, const char* end, double start,
                            double daily) {
    for (std::string& line : Daily(first, end, start, daily)) {
      lines.push_back(std::move(line));
    }
  };
  if (D(last) <= D("2024-12-31")) {
    add("2024-01-01", last, 1365 + 2, 2);
  } else {
    add("2024-01-01", "2024-12-31", 1365 + 2, 2);
    add("2025-01-01", last, 1365 + 2 * 366 + 3, 3);
  }
  return Readings(lines);
}

TEST(TariffReportTest, AnOpenPeriodIsComparedWithTheSameDaysAYearBefore) {
  struct Case {
    const char* what;
    PeriodKind by;
    const char* last_reading;
    std::optional<Day> from;
    const char* period;
    double use;
    double previous;
    std::optional<Day> open_until;
  };
  const Case cases[] = {
      {"1 to 16 December beside 1 to 16 December", PeriodKind::kMonth,
       "2024-12-16", std::nullopt, "2024-12", 16 * 2, 16 * 1, D("2024-12-16")},
      {"--from 2024-12-05: 5 to 16 December beside the same days",
       PeriodKind::kMonth, "2024-12-16", D("2024-12-05"), "2024-12", 12 * 2,
       12 * 1, D("2024-12-16")},
      {"Monday to Wednesday of 2024-W51 beside those of 2023-W51",
       PeriodKind::kWeek, "2024-12-18", std::nullopt, "2024-W51", 3 * 2, 3 * 1,
       D("2024-12-18")},
      {"up to 29 February beside up to 28 February", PeriodKind::kYear,
       "2024-02-29", std::nullopt, "2024", 60 * 2, 59 * 1, D("2024-02-29")},
      {"up to 1 March beside up to 1 March, 29 February among them",
       PeriodKind::kYear, "2025-03-01", std::nullopt, "2025", 60 * 3, 61 * 2,
       D("2025-03-01")},
      {"a billing year that ends with the last reading is closed: the whole "
       "one before, as far as it has readings (from 2023-01-01)",
       PeriodKind::kBill, "2024-02-29", std::nullopt, "2023-03-01",
       306 * 1 + 60 * 2, 59 * 1, std::nullopt},
      {"a day is never open", PeriodKind::kDay, "2024-12-16", std::nullopt,
       "2024-12-16", 2, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportOptions options;
    options.by = c.by;
    options.billing_start = std::chrono::March / 1;
    options.from = c.from;
    options.compare = true;
    options.price = 0.5;
    const UseReport report =
        BuildReport(RisingYearByYear(c.last_reading), options);
    const PeriodUse& open = report.periods.back();
    EXPECT_EQ(open.name, c.period);
    EXPECT_NEAR(open.use, c.use, 1e-6);
    ASSERT_TRUE(open.previous);
    EXPECT_NEAR(open.previous->use, c.previous, 1e-6);
    ExpectAmount(open.previous->cost, c.previous * 0.5, "cost a year before");
    ExpectAmount(open.change, (c.use - c.previous) / c.previous * 100,
                 "change");
    EXPECT_EQ(open.open_until, c.open_until);
    for (size_t i = 0; i + 1 < report.periods.size(); ++i) {
      EXPECT_FALSE(report.periods[i].open_until) << report.periods[i].name;
    }
  }

  // Without the year before, nothing is marked open.
  ReportOptions plain;
  plain.forecast = true;
  EXPECT_FALSE(BuildReport(RisingYearByYear("2024-12-16"), plain)
                   .periods.back()
                   .open_until);
}

}  // namespace
}  // namespace torvalin
