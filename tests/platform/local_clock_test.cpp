#include "platform/local_clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <limits>
#include <string>

#include "platform/errors.h"

namespace torvalin {
namespace {

LocalDateTime Date(int year, int month, int day) {
  LocalDateTime when;
  when.year = year;
  when.month = month;
  when.day = day;
  return when;
}

TEST(DateTextTest, WritesFourDigitYearsAndTwoDigitMonthsAndDays) {
  EXPECT_EQ(DateText(Date(2024, 3, 4)), "2024-03-04");
  EXPECT_EQ(DateText(Date(1, 1, 1)), "0001-01-01");
  EXPECT_EQ(DateText(Date(999, 12, 31)), "0999-12-31");
  EXPECT_EQ(DateText(Date(9999, 11, 9)), "9999-11-09");
}

struct DaysBeforeCase {
  LocalDateTime from;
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

TEST(DaysBeforeTest, KeepsTheTimeOfDay) {
  LocalDateTime when = Date(2024, 3, 5);
  when.hour = 23;
  when.minute = 59;
  when.second = 58;
  when.millisecond = 999;
  const LocalDateTime earlier = DaysBefore(when, 30);
  EXPECT_EQ(earlier.hour, 23);
  EXPECT_EQ(earlier.minute, 59);
  EXPECT_EQ(earlier.second, 58);
  EXPECT_EQ(earlier.millisecond, 999);
}

// The previous calendar day, the slow and obvious way.
LocalDateTime PreviousDay(LocalDateTime when) {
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
  const LocalDateTime last = Date(9999, 12, 31);
  LocalDateTime expected = last;
  long long days = 0;
  while (true) {
    const LocalDateTime got = DaysBefore(last, days);
    ASSERT_TRUE(got.year == expected.year && got.month == expected.month &&
                got.day == expected.day)
        << days << " days: " << DateText(got) << " for " << DateText(expected);
    if (expected.year == 1 && expected.month == 1 && expected.day == 1) break;
    expected = PreviousDay(expected);
    ++days;
  }
  EXPECT_EQ(days, 3652058);
  EXPECT_THROW(DaysBefore(last, days + 1), EDateError);
}

TEST(DaysBeforeTest, RefusesDatesOutsideTheYears1To9999) {
  const LocalDateTime today = Date(2024, 3, 5);
  const long long since_year_one = 738949;  // 0001-01-01 .. 2024-03-05
  EXPECT_EQ(DateText(DaysBefore(today, since_year_one)), "0001-01-01");
  try {
    DaysBefore(today, since_year_one + 1);
    ADD_FAILURE() << "no error before the year 1";
  } catch (const EDateError& e) {
    EXPECT_STREQ(e.what(),
                 "The day count reaches back before 1 January of the year 1");
  }
  EXPECT_THROW(DaysBefore(Date(1, 1, 1), 1), EDateError);
  EXPECT_THROW(DaysBefore(today, std::numeric_limits<long long>::max()),
               EDateError);
  EXPECT_THROW(DaysBefore(Date(9999, 12, 31), -1), EDateError);
  EXPECT_THROW(DaysBefore(today, std::numeric_limits<long long>::min()),
               EDateError);
}

// The clock's date is that of the system's local time just before or just
// after it was read.
TEST(SystemLocalClockTest, GivesTheLocalDateAndAValidTime) {
  const auto LocalDateText = [](time_t seconds) {
    struct tm local {};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return DateText(
        Date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
  };
  const std::string before = LocalDateText(time(nullptr));
  const LocalDateTime now = SystemLocalClock();
  const std::string after = LocalDateText(time(nullptr));
  const std::string got = DateText(now);
  EXPECT_TRUE(got == before || got == after) << got;
  EXPECT_GE(now.hour, 0);
  EXPECT_LE(now.hour, 23);
  EXPECT_GE(now.minute, 0);
  EXPECT_LE(now.minute, 59);
  EXPECT_GE(now.second, 0);
  EXPECT_LE(now.second, 59);
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LE(now.millisecond, 999);
}

}  // namespace
}  // namespace torvalin
