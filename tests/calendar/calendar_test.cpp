/*
 * Checks the calendar functions on Day values: reading and writing date text, naming and numbering
 * periods, finding a period's two ends and stepping a year on. Nearly every case starts as text
 * that ParseDateText turns into a Day, and the result is mostly compared as text again. The later
 * tests therefore lean on the first, which checks that ParseDateText and DateText undo each other.
 * No state passes from one test to another.
 */
#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace torvalin {
namespace {

TEST(CalendarTest, TakesOnlyRealDatesInTheirOneForm) {
  for (const char* good :
       {"2024-02-29", "0001-01-01", "9999-12-31", "2023-12-31", "2024-03-05"}) {
    std::optional<Day> day = ParseDateText(good);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(day) << good;
    EXPECT_EQ(DateText(*day), good);
  }
  // Some of these have the right shape but name no real day, such as 31 April; others are real
  // dates in a wrong form. "+024-03-05" has the full ten characters and would pass a number reader
  // that allows a sign.
  for (const char* bad :
       {"2023-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "0000-01-01",
        "2024-3-05", "2024-03-5", " 2024-03-05", "2024-03-05 ", "2024/03/05",
        "24-03-05", "2024-03-0x", "", "2024-03-05x", "+024-03-05"}) {
    EXPECT_FALSE(ParseDateText(bad)) << bad;
  }
}

// An ISO week belongs to the year that holds its Thursday, so the week's year can differ from the
// date's. 2021-01-03 is a Sunday whose Thursday was 2020-12-31, hence 2020-W53; the Monday after
// it opens 2021-W01.
TEST(CalendarTest, NamesPeriodsWithIsoWeeksAcrossTheYearsEnd) {
  struct Case {
    const char* date;
    const char* day;
    const char* week;
    const char* month;
    const char* year;
  };
  const Case cases[] = {
      {"2024-03-05", "2024-03-05", "2024-W10", "2024-03", "2024"},
      // A Thursday on 31 December: the week belongs to the old year.
      {"2020-12-31", "2020-12-31", "2020-W53", "2020-12", "2020"},
      {"2021-01-03", "2021-01-03", "2020-W53", "2021-01", "2021"},
      {"2021-01-04", "2021-01-04", "2021-W01", "2021-01", "2021"},
      // A Monday on 30 December: the week belongs to the new year.
      {"2024-12-30", "2024-12-30", "2025-W01", "2024-12", "2024"},
      {"2025-01-01", "2025-01-01", "2025-W01", "2025-01", "2025"},
      {"2026-12-31", "2026-12-31", "2026-W53", "2026-12", "2026"},
      {"2027-01-01", "2027-01-01", "2026-W53", "2027-01", "2027"},
  };
  for (const Case& c : cases) {
    const Day day = *ParseDateText(c.date);
    EXPECT_EQ(PeriodName(day, PeriodKind::kDay), c.day);
    EXPECT_EQ(PeriodName(day, PeriodKind::kWeek), c.week) << c.date;
    EXPECT_EQ(PeriodName(day, PeriodKind::kMonth), c.month);
    EXPECT_EQ(PeriodName(day, PeriodKind::kYear), c.year);
  }
}

TEST(CalendarTest, PeriodsRunFromTheirFirstToTheirLastDay) {
  struct Case {
    PeriodKind kind;
    const char* first;
    const char* last;
  };
  // All for 2024-02-29, a Thursday.
  const Case cases[] = {
      {PeriodKind::kDay, "2024-02-29", "2024-02-29"},
      {PeriodKind::kWeek, "2024-02-26", "2024-03-03"},
      {PeriodKind::kMonth, "2024-02-01", "2024-02-29"},
      {PeriodKind::kYear, "2024-01-01", "2024-12-31"},
  };
  const Day day = *ParseDateText("2024-02-29");
  for (const Case& c : cases) {
    EXPECT_EQ(DateText(PeriodStart(day, c.kind)), c.first);
    EXPECT_EQ(DateText(PeriodLast(day, c.kind)), c.last);
    // Each kind must survive the trip through its own name; the checks after the loop show that a
    // capital letter or an empty name is refused.
    EXPECT_EQ(ParsePeriodKind(PeriodKindName(c.kind)), c.kind);
  }
  EXPECT_FALSE(ParsePeriodKind("Month"));
  EXPECT_FALSE(ParsePeriodKind(""));
}

TEST(CalendarTest, AYearOnIsTheSameDateOrTheFirstOfMarch) {
  const std::pair<const char*, const char*> cases[] = {
      {"2023-03-01", "2024-03-01"}, {"2024-02-29", "2025-03-01"},
      {"2023-02-28", "2024-02-28"}, {"2024-12-31", "2025-12-31"},
      {"0224-02-15", "0225-02-15"}, {"9999-12-31", "10000-12-31"},
  };
  for (const auto& [day, year_on] : cases) {
    const Day on = YearOn(*ParseDateText(day));
    // Only "10000-12-31" is longer than ten characters. That row is checked by distance instead:
    // 366 days, as the year 10000 is a leap year.
    if (std::string_view(year_on).size() == 10) {
      EXPECT_EQ(DateText(on), year_on) << day;
    } else {
      // Beyond the dates a file can hold.
      EXPECT_EQ(on - *ParseDateText("9999-12-31"), std::chrono::days(366));
    }
  }
}

// Walks every day of some years and of the calendar's two ends: the
// number of a period goes up by one exactly where its name changes.
TEST(CalendarTest, PeriodNumbersCountThePeriodsBetweenDays) {
  for (const PeriodKind kind : {PeriodKind::kDay, PeriodKind::kWeek,
                                PeriodKind::kMonth, PeriodKind::kYear}) {
    for (const auto& [from, to] : {std::pair{"0001-01-01", "0003-03-01"},
                                   std::pair{"2019-12-01", "2026-01-31"},
                                   std::pair{"9997-11-01", "9999-12-31"}}) {
      Day day = *ParseDateText(from);
      long long number = PeriodNumber(day, kind);
      std::string name = PeriodName(day, kind);
      // Starts at the second day, since the first only supplies the number and name to compare
      // with. From 2020-12-31 to 2021-01-01 the month and year numbers go up by one, but the week
      // stays 2020-W53 and its number must stay too.
      for (day += std::chrono::days(1); day <= *ParseDateText(to);
           day += std::chrono::days(1)) {
        const long long next = PeriodNumber(day, kind);
        const std::string next_name = PeriodName(day, kind);
        ASSERT_EQ(next - number, next_name == name ? 0 : 1)
            << PeriodKindName(kind) << " " << DateText(day);
        number = next;
        name = next_name;
      }
    }
  }
  // The distance between the two ends, so one less than the 3652059 days the calendar holds.
  EXPECT_EQ(PeriodNumber(*ParseDateText("9999-12-31"), PeriodKind::kDay) -
                PeriodNumber(*ParseDateText("0001-01-01"), PeriodKind::kDay),
            3652058);
}

}  // namespace
}  // namespace torvalin
