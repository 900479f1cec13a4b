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
  spans.reserve(readings.size() - 1);
  std::vector<double> measured;
  for (size_t i = 1; i < readings.size(); ++i) {
    const Reading& from = readings[i - 1];
    const Reading& to = readings[i];
    UseSpan span;
    span.first = from.day + std::chrono::days(1);
    span.last = to.day;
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
      if (count == 1) measured.push_back(span.daily_use);
    }
    spans.push_back(span);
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
