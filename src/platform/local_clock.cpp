#include "platform/local_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/errors.h"

namespace torvalin {

namespace {

// Days since 1 January of the year 1 in the proleptic Gregorian calendar
// (0 for that day itself).
long long DayNumber(int year, int month, int day) {
  // Counting years from March puts the leap day at the end of a year.
  const long long y = year - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long year_of_era = y - era * 400;
  const long long day_of_year =
      (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 306 days from 1 March of the year 0 to 1 January of the year 1.
  return era * 146097 + day_of_era - 306;
}

// The inverse of DayNumber.
void SetDate(long long day_number, LocalDateTime& when) {
  const long long z = day_number + 306;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long day_of_era = z - era * 146097;
  const long long year_of_era = (day_of_era - day_of_era / 1460 +
                                 day_of_era / 36524 - day_of_era / 146096) /
                                365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long mp = (5 * day_of_year + 2) / 153;
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  when.day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  when.month = month;
  when.year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

LocalDateTime SystemLocalClock() {
  const auto now = std::chrono::system_clock::now();
  const auto whole_second = std::chrono::floor<std::chrono::seconds>(now);
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(whole_second);
  std::tm local{};
  // The same call under two names: the C library of Windows has no
  // localtime_r, and localtime_s is its form with the arguments swapped.
#if defined(_WIN32)
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif

  LocalDateTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  // A leap second (60) stays inside its minute.
  result.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  result.millisecond = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now - whole_second)
          .count());
  return result;
}

LocalDateTime DaysBefore(const LocalDateTime& when, long long days) {
  const long long today = DayNumber(when.year, when.month, when.day);
  const long long last_day = DayNumber(9999, 12, 31);
  // Compared before subtracting, so no count can overflow.
  if (days > today) {
    throw EDateError(
        "The day count reaches back before 1 January of the year 1");
  }
  if (days < today - last_day) {
    throw EDateError("The day count reaches past 31 December of the year 9999");
  }
  LocalDateTime result = when;
  SetDate(today - days, result);
  return result;
}

std::string DateText(const LocalDateTime& when) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", when.year, when.month,
                when.day);
  return text;
}

}  // namespace torvalin
