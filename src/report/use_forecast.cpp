#include "report/use_forecast.h"

#include <algorithm>
#include <utility>

namespace torvalin::report {

namespace {

using std::chrono::days;

double SpanUse(const UseSpan& span, long long count) {
  if (span.kind == UseSpan::Kind::kNoUse) return 0;
  return span.daily_use * static_cast<double>(count);
}

}  // namespace

UseHistory::UseHistory(std::vector<UseSpan> spans) : spans_(std::move(spans)) {
  before_.reserve(spans_.size());
  Totals totals;
  for (const UseSpan& span : spans_) {
    before_.push_back(totals);
    totals.use += SpanUse(span, span.DayCount());
    if (span.kind == UseSpan::Kind::kNoUse) {
      totals.days_without_use += span.DayCount();
    }
  }
}

UseHistory::Totals UseHistory::TotalsUpTo(Day day) const {
  // The first span ending on or after |day|.
  const auto span =
      std::lower_bound(spans_.begin(), spans_.end(), day,
                       [](const UseSpan& s, Day d) { return s.last < d; });
  if (span == spans_.end()) {
    if (spans_.empty()) return {};
    Totals totals = before_.back();
    totals.use += SpanUse(spans_.back(), spans_.back().DayCount());
    if (spans_.back().kind == UseSpan::Kind::kNoUse) {
      totals.days_without_use += spans_.back().DayCount();
    }
    return totals;
  }
  Totals totals = before_[static_cast<size_t>(span - spans_.begin())];
  if (day >= span->first) {
    const long long count = (day - span->first).count() + 1;
    totals.use += SpanUse(*span, count);
    if (span->kind == UseSpan::Kind::kNoUse) totals.days_without_use += count;
  }
  return totals;
}

double UseHistory::UseOver(Day first, Day last) const {
  if (first > last) return 0;
  return TotalsUpTo(last).use - TotalsUpTo(first - days(1)).use;
}

bool UseHistory::HasUseOnEvery(Day first, Day last) const {
  if (spans_.empty() || first < spans_.front().first ||
      last > spans_.back().last) {
    return false;
  }
  return TotalsUpTo(last).days_without_use ==
         TotalsUpTo(first - days(1)).days_without_use;
}

std::optional<double> UseHistory::RecentMeasuredMean(long long count) const {
  double use = 0;
  long long taken = 0;
  for (auto span = spans_.rbegin(); span != spans_.rend() && taken < count;
       ++span) {
    if (span->kind != UseSpan::Kind::kMeasured) continue;
    const long long take = std::min(span->DayCount(), count - taken);
    use += SpanUse(*span, take);
    taken += take;
  }
  if (taken == 0) return std::nullopt;
  return use / static_cast<double>(taken);
}

std::vector<double> ForecastUse(const UseHistory& history, Day so_far_first,
                                Day first, Day last) {
  std::vector<double> forecast;
  if (first > last) return forecast;
  forecast.reserve(static_cast<size_t>((last - first).count() + 1));

  const Day so_far_last = first - days(1);
  const Day before_first = YearBefore(so_far_first);
  const Day before_so_far_last = YearBefore(so_far_last);
  const Day before_last = YearBefore(last);
  const double before_so_far =
      history.UseOver(before_first, before_so_far_last);
  if (so_far_first <= so_far_last && before_so_far > 0 &&
      history.HasUseOnEvery(before_first, before_last)) {
    const double scale =
        history.UseOver(so_far_first, so_far_last) / before_so_far;
    for (Day day = first; day <= last; day += days(1)) {
      forecast.push_back(scale * history.UseOn(YearBefore(day)));
    }
    return forecast;
  }

  const std::optional<double> mean = history.RecentMeasuredMean(kRecentDays);
  if (!mean) return forecast;
  forecast.assign(static_cast<size_t>((last - first).count() + 1), *mean);
  return forecast;
}

}  // namespace torvalin::report
