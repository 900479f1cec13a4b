// The POSIX part of utc_offset: mktime and tm_gmtoff.
#include <time.h>

#include "platform/utc_offset.h"

namespace torvalin {

std::chrono::minutes LocalUtcOffsetAtStartOf(std::chrono::sys_days day) {
  // TZ may have changed since the last call (a test sets it).
  ::tzset();
  const std::chrono::year_month_day date(day);
  struct tm local {};
  local.tm_year = static_cast<int>(date.year()) - 1900;
  local.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  local.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  local.tm_isdst = -1;  // the rules decide
  const time_t moment = ::mktime(&local);
  struct tm shown {};
  if (moment == static_cast<time_t>(-1) ||
      ::localtime_r(&moment, &shown) == nullptr) {
    return std::chrono::minutes(0);
  }
  return std::chrono::duration_cast<std::chrono::minutes>(
      std::chrono::seconds(shown.tm_gmtoff));
}

}  // namespace torvalin
