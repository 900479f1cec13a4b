// What the server makes of its [SERVE] keys (settings/setting_table.h):
// the address it listens on by default, the time of day of "CollectAt"
// (HH:MM, a collection every day at that time) and the daily schedule it
// sets.
#ifndef TORVALIN_DASHBOARD_SERVE_SETTINGS_H_
#define TORVALIN_DASHBOARD_SERVE_SETTINGS_H_

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/local_clock.h"

namespace torvalin {

inline constexpr std::string_view kDefaultListen = "127.0.0.1:8080";

// The minute of the day of "HH:MM" (00:00 to 23:59); nullopt otherwise.
std::optional<int> ParseTimeOfDay(std::string_view text);

// Says once a day, at the minute it is given, that a collection is due:
// from the first such minute after it was made on.
class DailySchedule {
 public:
  DailySchedule(int minute_of_day, const LocalDateTime& now);

  // True the first time it is asked at or after the due minute; the next
  // one is then a day later.
  bool Due(const LocalDateTime& now);

 private:
  std::chrono::minutes next_due_;  // since 1 January 1970, 00:00 local time
};

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_SERVE_SETTINGS_H_
