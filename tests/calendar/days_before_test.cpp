/*
 * Checks DateText and DaysBefore, from single dates up to a walk over the whole range of years 1
 * to 9999. Expected results are either written out or counted by PreviousDay, which works on plain
 * integers without std::chrono. Date builds the inputs from numbers, so no test here depends on
 * parsing text. The last test covers both limits, beyond which DaysBefore throws EDateError.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "calendar/calendar.h"
#include "platform/errors.h"

namespace torvalin {
namespace {

// Does not check that the parts form a real date, so callers must pass one that exists.
Day Date(int year, unsigned month, unsigned day) {
  return Day(std::chrono::year(year) / std::chrono::month(month) /
             std::chrono::day(day));
}

TEST(DateTextTest, WritesFourDigitYearsAndTwoDigitMonthsAndDays) {
  EXPECT_EQ(DateText(Date(2024, 3, 4)), "2024-03-04");
  EXPECT_EQ(DateText(Date(1, 1, 1)), "0001-01-01");
  EXPECT_EQ(DateText(Date(999, 12, 31)), "0999-12-31");
  EXPECT_EQ(DateText(Date(9999, 11, 9)), "9999-11-09");
}

// A negative count of days goes forward: -2 from 2024-02-28 gives 2024-03-01, across the leap day.
struct DaysBeforeCase {
  Day from;
  long long days;
  const char* date_text;
};

TEST(DaysBeforeTest, GoesBackByCalendarDays) {
  const DaysBeforeCase cases[] = {
      {Date(2024, 3, 5), 30, "2024-02-04"},
      {Date(2024, 3, 5), 1, "2024-03-04"},
      {Date(2024, 3, 5), 0, "2024-03-05"},
      {Date(2024, 3, 1), 1, "2024-02-29"},  // leap year
      {Date(2023, 3, 1), 1, "2023-02-28"},
      {Date(1900, 3, 1), 1, "1900-02-28"},  // no leap day in 1900
      {Date(2000, 3, 1), 1, "2000-02-29"},  // but in 2000
      {Date(2024, 1, 1), 1, "2023-12-31"},
      {Date(2024, 3, 5), 366, "2023-03-05"},
      {Date(2024, 3, 5), 3650, "2014-03-08"},
      {Date(1, 1, 2), 1, "0001-01-01"},
      {Date(2024, 2, 28), -2, "2024-03-01"},
  };
  for (const DaysBeforeCase& c : cases) {
    EXPECT_EQ(DateText(DaysBefore(c.from, c.days)), c.date_text)
        << DateText(c.from) << " - " << c.days;
  }
}

// Signed fields let PreviousDay count a day or month down to 0 before it puts the value right.
struct CivilDate {
  int year;
  int month;
  int day;
};

// The previous calendar day, the slow and obvious way.
CivilDate PreviousDay(CivilDate when) {
  // Day 0 means the month is used up. From 2024-03-01 the day becomes 0 and the month 2, and the
  // table then gives 29.
  if (--when.day > 0) return when;
  if (--when.month == 0) {
    when.month = 12;
    --when.year;
  }
  const bool leap =
      (when.year % 4 == 0 && when.year % 100 != 0) || when.year % 400 == 0;
  const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
                         31};
  when.day = lengths[when.month - 1];
  return when;
}

// Every day from the last of the year 9999 back to the first of the year 1.
TEST(DaysBeforeTest, AgreesWithCountingDownDayByDay) {
  const Day last = Date(9999, 12, 31);
  CivilDate expected{9999, 12, 31};
  long long days = 0;
  while (true) {
    const std::chrono::year_month_day got(DaysBefore(last, days));
    // Stops at the first mismatch; carrying on could report millions of days.
    ASSERT_TRUE(static_cast<int>(got.year()) == expected.year &&
                static_cast<unsigned>(got.month()) ==
                    static_cast<unsigned>(expected.month) &&
                static_cast<unsigned>(got.day()) ==
                    static_cast<unsigned>(expected.day))
        << days << " days: " << DateText(Day(got)) << " for " << expected.year
        << "-" << expected.month << "-" << expected.day;
    // Leaves before counting another step, so days ends as the distance from last to 0001-01-01,
    // and one more must throw.
    if (expected.year == 1 && expected.month == 1 && expected.day == 1) break;
    expected = PreviousDay(expected);
    ++days;
  }
  EXPECT_EQ(days, 3652058);
  EXPECT_THROW(DaysBefore(last, days + 1), EDateError);
}

TEST(DaysBeforeTest, RefusesDatesOutsideTheYears1To9999) {
  const Day today = Date(2024, 3, 5);
  const long long since_year_one = 738949;  // 0001-01-01 .. 2024-03-05
  EXPECT_EQ(DateText(DaysBefore(today, since_year_one)), "0001-01-01");
  // Caught by hand rather than with EXPECT_THROW so that the message can be checked too; without
  // ADD_FAILURE a call that throws nothing would pass unnoticed.
  try {
    DaysBefore(today, since_year_one + 1);
    ADD_FAILURE() << "no error before the year 1";
  } catch (const EDateError& e) {
    EXPECT_STREQ(e.what(),
                 "The day count reaches back before 1 January of the year 1");
  }
  try {
    DaysBefore(Date(9999, 12, 31), -1);
    ADD_FAILURE() << "no error after the year 9999";
  } catch (const EDateError& e) {
    EXPECT_STREQ(e.what(),
                 "The day count reaches past 31 December of the year 9999");
  }
  EXPECT_THROW(DaysBefore(Date(1, 1, 1), 1), EDateError);
  // Extreme counts must be refused as well, not wrap round to a date within range. The lowest long
  // long has no positive counterpart, so it cannot simply be negated.
  EXPECT_THROW(DaysBefore(today, std::numeric_limits<long long>::max()),
               EDateError);
  EXPECT_THROW(DaysBefore(today, std::numeric_limits<long long>::min()),
               EDateError);
}

}  // namespace
}  // namespace torvalin
