/*
 * Reads a time of day and tells when a daily task is due, counting in whole minutes of local time
 * since 1970; DailySchedule holds the next due minute and moves it on each time Due says yes.
 */
#include "dashboard/serve_settings.h"

#include <chrono>

namespace torvalin {

namespace {

constexpr std::chrono::minutes kDay = std::chrono::days(1);

// The minute of |when| since 1 January 1970, 00:00 local time.
std::chrono::minutes MinuteOf(const LocalDateTime& when) {
  return when.day.time_since_epoch() +
         std::chrono::floor<std::chrono::minutes>(when.time_of_day);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int> ParseTimeOfDay(std::string_view text) {
  if (text.size() != 5 || text[2] != ':' || !IsDigit(text[0]) ||
      !IsDigit(text[1]) || !IsDigit(text[3]) || !IsDigit(text[4])) {
    return std::nullopt;
  }
  const int hour = (text[0] - '0') * 10 + (text[1] - '0');
  const int minute = (text[3] - '0') * 10 + (text[4] - '0');
  if (hour > 23 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

DailySchedule::DailySchedule(int minute_of_day, const LocalDateTime& now)
    : next_due_(now.day.time_since_epoch() +
                std::chrono::minutes(minute_of_day)) {
  // The current minute still counts: for 06:30, a start at 06:30:45 is due at once, while one at
  // 06:31 waits until tomorrow.
  if (next_due_ <= MinuteOf(now) - std::chrono::minutes(1)) next_due_ += kDay;
}

// Answering true uses up the day, so call it only when ready to act. A clock set back an hour
// afterwards does not make it due again.
bool DailySchedule::Due(const LocalDateTime& now) {
  const std::chrono::minutes minute = MinuteOf(now);
  if (minute < next_due_) return false;
  // A machine that slept past several days collects once.
  while (next_due_ <= minute) next_due_ += kDay;
  return true;
}

}  // namespace torvalin
