#include "platform/local_clock.h"

#include <ctime>

namespace torvalin {

LocalDateTime SystemLocalClock() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto whole_second = floor<seconds>(now);
  const std::time_t since_epoch = system_clock::to_time_t(whole_second);
  std::tm local{};
  // The same call under two names: the C library of Windows has no
  // localtime_r, and localtime_s is its form with the arguments swapped.
#if defined(_WIN32)
  localtime_s(&local, &since_epoch);
#else
  localtime_r(&since_epoch, &local);
#endif

  LocalDateTime result;
  result.day = sys_days(year(local.tm_year + 1900) /
                        month(static_cast<unsigned>(local.tm_mon + 1)) /
                        day(static_cast<unsigned>(local.tm_mday)));
  // A leap second (60) stays inside its minute.
  result.time_of_day = hours(local.tm_hour) + minutes(local.tm_min) +
                       seconds(local.tm_sec > 59 ? 59 : local.tm_sec) +
                       duration_cast<milliseconds>(now - whole_second);
  return result;
}

}  // namespace torvalin
