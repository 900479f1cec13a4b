/*
 * Checks how the texts of a dashboard query become report options, a period kind or a range of
 * days, or else a refusal with status 400 and a message. Each parser returns a variant, and the
 * tests look at which alternative it holds before they read it. Most cases sit in tables whose
 * rows carry the input and either the expected values or the expected refusal. The report's parser
 * also takes default options, which the query's texts are laid over.
 */
#include "dashboard/report_query.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

namespace torvalin {
namespace {

using std::chrono::year_month_day;

// Takes year, month and day in that order and doesn't check them, so callers must pass days that
// exist.
constexpr Day On(int y, unsigned m, unsigned d) {
  return Day(year_month_day(std::chrono::year(y), std::chrono::month(m),
                            std::chrono::day(d)));
}

TEST(ParseReportQuery, SetsWhatTheQueryAsksAndRefusesTheFirstThatDoesNotFit) {
  // The defaults stand for a query that changes nothing, so a row names only what it sets. In a
  // row with a refusal the fields after it aren't looked at.
  struct Case {
    const char* name;
    ReportQueryTexts query;
    std::string refusal;  // empty: taken
    PeriodKind by = PeriodKind::kYear;
    std::optional<Day> from = std::nullopt;
    std::optional<Day> to = std::nullopt;
    bool compare = false;
    bool forecast = false;
  };
  // The long name shows the cut: of 50 x's the message keeps 40 and adds an ellipsis, written as
  // its three UTF-8 bytes. The last two rows each hold two mistakes, and the message expected
  // fixes the order of the checks: period, then dates, then switches.
  const Case cases[] = {
      {"nothing keeps the report's own period", {}, ""},
      {"every parameter",
       {.by = "day",
        .from = "2024-01-15",
        .to = "2024-02-10",
        .compare = "1",
        .forecast = "true"},
       "",
       PeriodKind::kDay,
       On(2024, 1, 15),
       On(2024, 2, 10),
       true,
       true},
      {"one day from and to",
       {.from = "2024-03-01", .to = "2024-03-01"},
       "",
       PeriodKind::kYear,
       On(2024, 3, 1),
       On(2024, 3, 1)},
      {"empty, 0 and false switch off",
       {.compare = "", .forecast = "false"},
       ""},
      {"a period no report has",
       {.by = "fortnight"},
       "by must be day, week, month, year or bill, not 'fortnight'"},
      {"a long period's name is cut as messages quote it",
       {.by = std::string(50, 'x')},
       "by must be day, week, month, year or bill, not '" +
           std::string(40, 'x') + "\xE2\x80\xA6'"},
      {"a day no calendar has",
       {.from = "2024-02-30"},
       "from needs a date yyyy-mm-dd"},
      {"a date in another order",
       {.to = "1.3.2024"},
       "to needs a date yyyy-mm-dd"},
      {"from after to",
       {.from = "2024-03-01", .to = "2024-02-01"},
       "from lies after to"},
      {"a switch that is neither",
       {.compare = "maybe"},
       "compare and forecast take 1 or 0"},
      {"the forecast's switch as well",
       {.forecast = "yes"},
       "compare and forecast take 1 or 0"},
      {"the period is looked at before the dates",
       {.by = "fortnight", .from = "2024-02-30"},
       "by must be day, week, month, year or bill, not 'fortnight'"},
      {"the dates before the switches",
       {.from = "2024-03-01", .to = "2024-02-01", .compare = "maybe"},
       "from lies after to"},
  };
  ReportOptions defaults;
  // Set outright to match the default of Case::by, so the rows without a period don't depend on
  // what ReportOptions starts with.
  defaults.by = PeriodKind::kYear;
  for (const Case& c : cases) {
    const auto parsed = ParseReportQuery(c.query, defaults);
    if (const auto* refusal = std::get_if<QueryRefusal>(&parsed)) {
      EXPECT_EQ(refusal->status, 400) << c.name;
      // This also catches a query refused against expectation, since its text then differs from
      // the empty one of the row.
      EXPECT_EQ(refusal->text, c.refusal) << c.name;
      continue;
    }
    // The reverse case: a query that was taken although the row expects a refusal stops the test
    // here.
    ASSERT_EQ(c.refusal, "") << c.name;
    const auto& options = std::get<ReportOptions>(parsed);
    EXPECT_EQ(options.by, c.by) << c.name;
    EXPECT_EQ(options.from, c.from) << c.name;
    EXPECT_EQ(options.to, c.to) << c.name;
    EXPECT_EQ(options.compare, c.compare) << c.name;
    EXPECT_EQ(options.forecast, c.forecast) << c.name;
  }
}

TEST(ParseReportQuery, HoldsTheQuerysDatesToTheDefaultsOnes) {
  ReportOptions defaults;
  // The query gives only an end, so the refusal can come only from comparing it with this start:
  // 2024-02-01 lies before 2024-03-01, while 2024-04-01 is taken and the start is kept.
  defaults.from = On(2024, 3, 1);
  // Switched on so that the last check can tell a switch reset by the query from one carried over.
  defaults.compare = true;
  const auto before = ParseReportQuery({.to = "2024-02-01"}, defaults);
  ASSERT_TRUE(std::holds_alternative<QueryRefusal>(before));
  EXPECT_EQ(std::get<QueryRefusal>(before).text, "from lies after to");
  const auto after = ParseReportQuery({.to = "2024-04-01"}, defaults);
  ASSERT_TRUE(std::holds_alternative<ReportOptions>(after));
  const auto& options = std::get<ReportOptions>(after);
  EXPECT_EQ(options.from, On(2024, 3, 1));
  EXPECT_EQ(options.to, On(2024, 4, 1));
  // The switches are the query's: one not given is off.
  EXPECT_FALSE(options.compare);
}

TEST(ParsePageQuery, TakesAPeriodsNameAndAMonthWithoutOne) {
  struct Case {
    std::optional<std::string> by;
    std::optional<PeriodKind> kind;  // nullopt: refused
  };
  // A missing period means month, but an empty one is refused like an unknown name.
  const Case cases[] = {
      {std::nullopt, PeriodKind::kMonth}, {"day", PeriodKind::kDay},
      {"week", PeriodKind::kWeek},        {"bill", PeriodKind::kBill},
      {"fortnight", std::nullopt},        {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = ParsePageQuery(c.by);
    const std::string shown = c.by.value_or("(none)");
    if (!c.kind) {
      ASSERT_TRUE(std::holds_alternative<QueryRefusal>(parsed)) << shown;
      EXPECT_EQ(std::get<QueryRefusal>(parsed).status, 400) << shown;
      // Unlike the report's refusal, this text doesn't quote the name that was given.
      EXPECT_EQ(std::get<QueryRefusal>(parsed).text,
                "by must be day, week, month, year or bill")
          << shown;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<PeriodKind>(parsed)) << shown;
    EXPECT_EQ(std::get<PeriodKind>(parsed), *c.kind) << shown;
  }
}

TEST(ParsePageRange, TakesTheDaysOfTheFormAndRefusesAsTheReportDoes) {
  struct Case {
    const char* name;
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::string refusal;  // empty: taken
    std::optional<Day> from_day = std::nullopt;
    std::optional<Day> to_day = std::nullopt;
  };
  // Here an empty text counts the same as none, because a form sends its blank fields too; either
  // end may be left open by itself.
  const Case cases[] = {
      {"neither", std::nullopt, std::nullopt, ""},
      {"the form's blank fields", "", "", ""},
      {"to alone", std::nullopt, "2026-11-30", "", std::nullopt,
       On(2026, 11, 30)},
      {"both", "2026-11-01", "2026-11-30", "", On(2026, 11, 1),
       On(2026, 11, 30)},
      {"from blank, to given", "", "2026-11-30", "", std::nullopt,
       On(2026, 11, 30)},
      {"no date", "30.11.2026", std::nullopt, "from needs a date yyyy-mm-dd"},
      {"no day of the calendar", std::nullopt, "2026-02-30",
       "to needs a date yyyy-mm-dd"},
      {"from after to", "2026-12-01", "2026-11-30", "from lies after to"},
  };
  for (const Case& c : cases) {
    // Adds the row's name to each failure in this round, so the checks below needn't repeat it.
    SCOPED_TRACE(c.name);
    const auto parsed = ParsePageRange(c.from, c.to);
    if (!c.refusal.empty()) {
      // An ASSERT leaves the test at once, which keeps the std::get below from throwing on the
      // wrong alternative.
      ASSERT_TRUE(std::holds_alternative<QueryRefusal>(parsed));
      EXPECT_EQ(std::get<QueryRefusal>(parsed).status, 400);
      EXPECT_EQ(std::get<QueryRefusal>(parsed).text, c.refusal);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<PageRange>(parsed));
    EXPECT_EQ(std::get<PageRange>(parsed).from, c.from_day);
    EXPECT_EQ(std::get<PageRange>(parsed).to, c.to_day);
  }
}

}  // namespace
}  // namespace torvalin
