// The Windows part of utc_offset: the C runtime's mktime under the
// system's time zone (or TZ), against _mkgmtime of the same fields.
#include <time.h>

#include "platform/utc_offset.h"

namespace torvalin {

std::chrono::minutes LocalUtcOffsetAtStartOf(std::chrono::sys_days day) {
  _tzset();
  const std::chrono::year_month_day date(day);
  struct tm local {};
  local.tm_year = static_cast<int>(date.year()) - 1900;
  local.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  local.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  local.tm_isdst = -1;
  const time_t moment = mktime(&local);
  if (moment == static_cast<time_t>(-1)) return std::chrono::minutes(0);
  struct tm shown {};
  if (localtime_s(&shown, &moment) != 0) return std::chrono::minutes(0);
  // The local fields read as UTC, less the moment: the offset.
  const time_t as_utc = _mkgmtime(&shown);
  return std::chrono::duration_cast<std::chrono::minutes>(
      std::chrono::seconds(as_utc - moment));
}

}  // namespace torvalin
