#include "dashboard/serve_settings.h"

#include <chrono>

namespace torvalin::dashboard {

namespace {

constexpr long long kMinutesPerDay = 24 * 60;

long long DayNumber(const LocalDateTime& when) {
  const std::chrono::sys_days day(
      std::chrono::year(when.year) /
      std::chrono::month(static_cast<unsigned>(when.month)) /
      std::chrono::day(static_cast<unsigned>(when.day)));
  return day.time_since_epoch().count();
}

long long MinuteNumber(const LocalDateTime& when) {
  return DayNumber(when) * kMinutesPerDay + when.hour * 60 + when.minute;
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
    : minute_of_day_(minute_of_day) {
  next_due_ = DayNumber(now) * kMinutesPerDay + minute_of_day_;
  if (next_due_ <= MinuteNumber(now) - 1) next_due_ += kMinutesPerDay;
}

bool DailySchedule::Due(const LocalDateTime& now) {
  const long long minute = MinuteNumber(now);
  if (minute < next_due_) return false;
  // A machine that slept past several days collects once.
  while (next_due_ <= minute) next_due_ += kMinutesPerDay;
  return true;
}

}  // namespace torvalin::dashboard
