// The local date and time of day, free of time-zone information: the day
// as the calendar counts days (calendar/calendar.h), and the time since
// that day's midnight.
#ifndef TORVALIN_PLATFORM_LOCAL_CLOCK_H_
#define TORVALIN_PLATFORM_LOCAL_CLOCK_H_

#include <chrono>
#include <functional>

namespace torvalin {

struct LocalDateTime {
  std::chrono::sys_days day{};  // proleptic Gregorian, years 1 to 9999
  std::chrono::milliseconds time_of_day{0};  // 0 to 23:59:59.999
};

using LocalClock = std::function<LocalDateTime()>;

// The system's current local date and time.
LocalDateTime SystemLocalClock();

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_LOCAL_CLOCK_H_
