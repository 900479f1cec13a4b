#include "readings/daily_use.h"

#include <algorithm>
#include <optional>

namespace torvalin {

namespace {

constexpr double kTooHighFactor = 10;
constexpr double kTooHighMinimum = 1;

}  // namespace

std::optional<double> Median(std::vector<double>& values) {
  if (values.empty()) return std::nullopt;
  const size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  const double lower =
      *std::max_element(values.begin(), values.begin() + middle);
  return lower + (upper - lower) / 2;
}

bool IsTooHigh(double daily_use, double median) {
  return daily_use > kTooHighFactor * median && daily_use > kTooHighMinimum;
}

std::vector<UseSpan> SpreadUse(const std::vector<Reading>& readings) {
  std::vector<UseSpan> spans;
  if (readings.size() < 2) return spans;
  spans.reserve(readings.size() + 1);
  std::vector<double> measured;
  // The old meter's share of its change day, which that day's first span
  // adds to its own.
  struct Carried {
    Day day;
    double use = 0;
    bool measured = false;  // a reading on the day before the change
  };
  std::optional<Carried> carried;
  const auto add = [&](UseSpan span) {
    if (carried && carried->day == span.first) {
      UseSpan day = span;
      day.last = span.first;
      day.kind = carried->measured && span.kind == UseSpan::Kind::kMeasured
                     ? UseSpan::Kind::kMeasured
                     : UseSpan::Kind::kEstimated;
      day.daily_use += carried->use;
      day.fell = span.fell && span.last == span.first;
      if (day.kind == UseSpan::Kind::kMeasured) {
        measured.push_back(day.daily_use);
      }
      spans.push_back(day);
      carried.reset();
      if (span.last == span.first) return;
      span.first += std::chrono::days(1);
    } else if (span.kind == UseSpan::Kind::kMeasured) {
      measured.push_back(span.daily_use);
    }
    spans.push_back(span);
  };
  for (size_t i = 1; i < readings.size(); ++i) {
    const Reading& from = readings[i - 1];
    const Reading& to = readings[i];
    UseSpan span;
    span.first = from.day + std::chrono::days(1);
    span.last = to.day;
    if (to.new_meter && to.old_meter_final) {
      // The old meter rose up to its final reading on the change day, the
      // day after the new meter's first reading: the days up to that one
      // share the rise, and the change day adds the new meter's.
      const Day change = to.day + std::chrono::days(1);
      const long long count = (change - from.day).count();
      const double daily_use =
          (*to.old_meter_final - from.value) / static_cast<double>(count);
      if (span.first <= span.last) {
        span.kind = UseSpan::Kind::kEstimated;
        span.daily_use = daily_use;
        add(span);
      }
      carried = Carried{change, daily_use, count == 1};
      continue;
    }
    if (to.new_meter) {
      // The old meter's last reading was the day's own: no day between.
      if (span.last < span.first) continue;
      span.kind = UseSpan::Kind::kNoUse;
    } else if (to.value < from.value) {
      span.kind = UseSpan::Kind::kNoUse;
      span.fell = true;
    } else {
      const long long count = span.DayCount();
      span.kind =
          count == 1 ? UseSpan::Kind::kMeasured : UseSpan::Kind::kEstimated;
      span.daily_use = (to.value - from.value) / static_cast<double>(count);
    }
    add(span);
  }
  if (const std::optional<double> median = Median(measured)) {
    for (UseSpan& span : spans) {
      span.too_high = span.kind != UseSpan::Kind::kNoUse &&
                      IsTooHigh(span.daily_use, *median);
    }
  }
  return spans;
}

}  // namespace torvalin
