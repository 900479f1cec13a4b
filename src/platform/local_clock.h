// The local date and time of day, free of time-zone information, and the
// calendar arithmetic a collection run does on it.
#ifndef TORVALIN_PLATFORM_LOCAL_CLOCK_H_
#define TORVALIN_PLATFORM_LOCAL_CLOCK_H_

#include <functional>
#include <string>

namespace torvalin {

struct LocalDateTime {
  int year = 1;  // proleptic Gregorian, 1..9999
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

using LocalClock = std::function<LocalDateTime()>;

// The system's current local date and time.
LocalDateTime SystemLocalClock();

// The same time of day |days| calendar days earlier. Throws EDateError
// when the result would lie before 1 January of the year 1.
LocalDateTime DaysBefore(const LocalDateTime& when, long long days);

// "yyyy-mm-dd" with ASCII digits, whatever the locale.
std::string DateText(const LocalDateTime& when);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_LOCAL_CLOCK_H_
