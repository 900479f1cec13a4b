// The hub's figures: the reading that counts, the costs of this month and
// billing year as the report has them, today's price and the newest good
// value's age and local offset.
#include "hub/hub_figures.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/reading_lines.h"
#include "support/scoped_environment.h"

namespace torvalin {
namespace {

using testing::D;

// A reading of 1000 on 1 January 2026 rising 10 a day up to |last|.
std::vector<Reading> Rising(const char* last) {
  std::vector<std::string> lines;
  for (Day day = D("2026-01-01"); day <= D(last); day += std::chrono::days(1)) {
    lines.push_back(
        DateText(day) + ";" +
        std::to_string(1000 + 10 * (day - D("2026-01-01")).count()));
  }
  return testing::Readings(lines);
}

// 10 kWh a unit at 0.10 a kWh: each day of 10 units costs 10.
ReportOptions Priced() {
  ReportOptions options;
  options.factor = 10;
  options.price = 0.1;
  return options;
}

TEST(HubFiguresTest, CostsAndEnergyAreTheDaysSoFar) {
  const HubFigures figures =
      BuildHubFigures(Rising("2026-03-10"), Priced(), D("2026-03-10"));
  // 68 days of use from 2 January: 10 of March.
  ASSERT_TRUE(figures.energy_total);
  EXPECT_NEAR(*figures.energy_total, 68 * 100, 1e-6);
  ASSERT_TRUE(figures.month_cost);
  EXPECT_NEAR(*figures.month_cost, 10 * 10, 1e-6);
  ASSERT_TRUE(figures.billing_year_cost);
  EXPECT_NEAR(*figures.billing_year_cost, 68 * 10, 1e-6);
  // The rest of March goes as the last days went: 21 more days.
  ASSERT_TRUE(figures.month_forecast_cost);
  EXPECT_NEAR(*figures.month_forecast_cost, 31 * 10, 1e-6);
  ASSERT_TRUE(figures.price_per_kwh);
  EXPECT_DOUBLE_EQ(*figures.price_per_kwh, 0.1);
  EXPECT_EQ(figures.reading, 1680);
  EXPECT_EQ(figures.newest_day, D("2026-03-10"));
  EXPECT_EQ(figures.days_since, 0);
}

TEST(HubFiguresTest, TheBillingYearAndBalanceAreTheReportsOwn) {
  ReportOptions options;
  options.billing_start =
      BillingStart{std::chrono::February, std::chrono::day(1)};
  options.tariffs = TariffLedger(
      {Tariff{.from = D("2025-12-01"),
              .factor = 10,
              .price = 0.1,
              .per_day = 0.5,
              .instalment = 250}},
      {.factor = true, .price = true, .per_day = true, .instalment = true});
  const std::vector<Reading> readings = Rising("2026-03-10");
  const HubFigures figures =
      BuildHubFigures(readings, options, D("2026-03-10"));
  ReportOptions bills = options;
  bills.by = PeriodKind::kBill;
  const UseReport report = BuildReport(readings, bills);
  ASSERT_FALSE(report.periods.empty());
  const PeriodUse& year = report.periods.back();
  ASSERT_EQ(year.start, D("2026-02-01"));
  EXPECT_EQ(figures.billing_year_cost, year.cost);
  ASSERT_TRUE(year.balance);
  EXPECT_EQ(figures.billing_year_balance, year.balance);
  // February's 28 days and 10 of March, each 10 and its standing charge.
  EXPECT_NEAR(*figures.billing_year_cost, 38 * 10.5, 1e-6);
}

TEST(HubFiguresTest, TheReadingIsTheNewestThatCounts) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Event> events;
    double reading;
    const char* day;
  };
  const auto event = [](const char* day, EventKind kind,
                        std::optional<double> value = std::nullopt) {
    Event e;
    e.day = D(day);
    e.kind = kind;
    e.value = value;
    return e;
  };
  const Case cases[] = {
      {"the newest reading",
       {"2026-03-01;100", "2026-03-02;102", "2026-03-03;104"},
       {},
       104,
       "2026-03-03"},
      {"an ignored newest reading gives way to the one before",
       {"2026-03-01;100", "2026-03-02;102", "2026-03-03;104"},
       {event("2026-03-03", EventKind::kIgnore)},
       102,
       "2026-03-02"},
      {"a corrected reading counts as corrected",
       {"2026-03-01;100", "2026-03-02;102", "2026-03-03;140"},
       {event("2026-03-03", EventKind::kCorrect, 104)},
       104,
       "2026-03-03"},
      {"a newest reading far too high is left out as misread",
       {"2026-03-01;100", "2026-03-02;102", "2026-03-03;104",
        "2026-03-04;99999"},
       {},
       104,
       "2026-03-03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportOptions options;
    options.events = EventList(c.events);
    const HubFigures figures =
        BuildHubFigures(testing::Readings(c.lines), options, D("2026-03-08"));
    EXPECT_EQ(figures.reading, c.reading);
    EXPECT_EQ(figures.newest_day, D(c.day));
    EXPECT_EQ(figures.days_since, (D("2026-03-08") - D(c.day)).count());
  }
}

TEST(HubFiguresTest, TodaysPricePerKwhNeedsAFactor) {
  const TariffColumns all{.factor = true, .price = true};
  const TariffLedger ledger(
      {Tariff{.from = D("2026-01-01"), .factor = 10, .price = 0.1},
       Tariff{.from = D("2026-03-05"), .factor = 10, .price = 0.12}},
      all);
  const TariffLedger per_unit(
      {Tariff{.from = D("2026-01-01"), .factor = std::nullopt, .price = 1.1}},
      {.price = true});
  struct Case {
    const char* name;
    TariffLedger tariffs;
    std::optional<double> factor;
    std::optional<double> price;
    const char* today;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"the row holding before a change", ledger, {}, {}, "2026-03-04", 0.1},
      {"the row holding from its day on", ledger, {}, {}, "2026-03-05", 0.12},
      {"a set price wins over the ledger's",
       ledger,
       {},
       0.2,
       "2026-03-05",
       0.2},
      {"a price per unit of reading is no price per kWh",
       per_unit,
       {},
       {},
       "2026-03-05",
       std::nullopt},
      {"a set factor makes the ledger's price one per kWh",
       per_unit,
       10.0,
       {},
       "2026-03-05",
       1.1},
      {"before the first row there is none",
       ledger,
       {},
       {},
       "2025-12-31",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportOptions options;
    options.tariffs = c.tariffs;
    options.factor = c.factor;
    options.price = c.price;
    const HubFigures figures =
        BuildHubFigures(Rising("2026-03-10"), options, D(c.today));
    EXPECT_EQ(figures.price_per_kwh, c.expected);
  }
}

TEST(HubFiguresTest, NoReadingsGiveNoFigures) {
  const HubFigures figures = BuildHubFigures({}, Priced(), D("2026-03-10"));
  EXPECT_FALSE(figures.reading);
  EXPECT_FALSE(figures.newest_day);
  EXPECT_FALSE(figures.energy_total);
  EXPECT_FALSE(figures.month_cost);
  EXPECT_FALSE(figures.billing_year_cost);
  EXPECT_EQ(figures.price_per_kwh, 0.1);
}

// POSIX TZ rules, which Windows's C library does not read.
#ifndef _WIN32
TEST(HubFiguresTest, TheNewestDaysOffsetIsThatOfItsLocalMidnight) {
  const struct {
    const char* name;
    const char* zone;
    const char* day;
    int offset;
  } cases[] = {
      {"winter in Central Europe", "CET-1CEST,M3.5.0,M10.5.0/3", "2026-01-15",
       60},
      {"summer in Central Europe", "CET-1CEST,M3.5.0,M10.5.0/3", "2026-07-15",
       120},
      {"the day summer time begins, at its midnight still winter",
       "CET-1CEST,M3.5.0,M10.5.0/3", "2026-03-29", 60},
      {"the day after it", "CET-1CEST,M3.5.0,M10.5.0/3", "2026-03-30", 120},
      {"Newfoundland, half an hour off", "NST3:30NDT,M3.2.0,M11.1.0",
       "2026-01-15", -210},
      {"UTC", "UTC0", "2026-07-15", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScopedEnvironment zone("TZ", c.zone);
    tzset();
    const HubFigures figures = BuildHubFigures(
        testing::Readings({"2026-01-01;100", DateText(D(c.day)) + ";110"}),
        ReportOptions{}, D(c.day));
    EXPECT_EQ(figures.newest_utc_offset_minutes, c.offset);
  }
  tzset();
}
#endif

}  // namespace
}  // namespace torvalin
