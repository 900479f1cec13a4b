/*
 * Answers questions about runs of days from running totals kept per span, and builds a day-by-day
 * forecast on top of them. The history is summed once in the constructor; each later query takes
 * the difference of two totals found by binary search. The forecast first tries last year's days,
 * scaled, and falls back to the recent measured days, either as a flat mean or through a line
 * fitted to degree days. The search and the coverage test both rely on spans that are in day order
 * and leave no gaps.
 */
#include "report/use_forecast.h"

#include <algorithm>
#include <utility>

#include "table/value_bounds.h"

namespace torvalin {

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
    // Pushed before this span is added, so before_[i] leaves out span i and has the same index as
    // spans_.
    before_.push_back(totals);
    totals.use += SpanUse(span, span.DayCount());
    if (span.kind == UseSpan::Kind::kNoUse) {
      totals.days_without_use += span.DayCount();
    }
  }
}

// Adds the whole spans before |day| to the part of its own span up to it. With days 1-10 at 2 a
// day and 11-20 at 3, day 14 gives 20 + 4 * 3 = 32.
UseHistory::Totals UseHistory::TotalsUpTo(Day day) const {
  // The first span ending on or after |day|.
  const auto span =
      std::lower_bound(spans_.begin(), spans_.end(), day,
                       [](const UseSpan& s, Day d) { return s.last < d; });
  if (span == spans_.end()) {
    if (spans_.empty()) return {};
    // Past the last span: before_.back() lacks that span, so it is added whole.
    Totals totals = before_.back();
    totals.use += SpanUse(spans_.back(), spans_.back().DayCount());
    if (spans_.back().kind == UseSpan::Kind::kNoUse) {
      totals.days_without_use += spans_.back().DayCount();
    }
    return totals;
  }
  Totals totals = before_[static_cast<size_t>(span - spans_.begin())];
  // False when |day| lies before the first span; nothing of the span found counts then.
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
  // Days outside the spans add nothing to days_without_use, so the comparison below would take
  // them for days with use.
  if (spans_.empty() || first < spans_.front().first ||
      last > spans_.back().last) {
    return false;
  }
  return TotalsUpTo(last).days_without_use ==
         TotalsUpTo(first - days(1)).days_without_use;
}

std::vector<UseHistory::DayUse> UseHistory::RecentMeasuredDays(
    long long count) const {
  std::vector<DayUse> recent;
  // A negative count must become 0 before the cast, or it would turn into a huge size.
  const auto wanted = static_cast<size_t>(std::max(count, 0LL));
  for (auto span = spans_.rbegin();
       span != spans_.rend() && recent.size() < wanted; ++span) {
    if (span->kind != UseSpan::Kind::kMeasured) continue;
    for (Day day = span->last; day >= span->first && recent.size() < wanted;
         day -= days(1)) {
      recent.push_back({day, span->daily_use});
    }
  }
  return recent;
}

namespace {

// A day's use as a base plus a use per degree day.
struct HeatingModel {
  double base = 0;
  double per_degree_day = 0;
  double mean_degree_days = 0;  // of the days it was fitted to
};

// The least-squares line through |recent|'s use over their degree days,
// kept to a base of 0 or more; none where fewer than two of them have a
// temperature, their degree days do not vary (a summer) or the use does
// not rise with them.
std::optional<HeatingModel> FitHeating(
    const std::vector<UseHistory::DayUse>& recent,
    const DegreeDayTable& degree_days) {
  double n = 0, sum_x = 0, sum_y = 0, sum_xx = 0, sum_xy = 0;
  for (const UseHistory::DayUse& day : recent) {
    const DegreeDays of_day = degree_days.DegreeDaysOver(day.day, day.day);
    if (of_day.no_temperature > 0) continue;
    const double x = of_day.degree_days;
    n += 1;
    sum_x += x;
    sum_y += day.use;
    sum_xx += x * x;
    sum_xy += x * day.use;
  }
  if (n < 2) return std::nullopt;
  // This is n squared times the variance of the degree days, so the limit below, scaled by n * n,
  // means the same for any number of days. Uses 3 and 8 at 0 and 10 degree days give a spread of
  // 100, a slope of 0.5 and a base of 3.
  const double spread = n * sum_xx - sum_x * sum_x;
  if (spread <= 1e-9 * n * n) return std::nullopt;
  HeatingModel model;
  model.per_degree_day = (n * sum_xy - sum_x * sum_y) / spread;
  model.base = (sum_y - model.per_degree_day * sum_x) / n;
  model.mean_degree_days = sum_x / n;
  if (model.base < 0) {
    // All of the use is heating: the line through 0 instead.
    model.base = 0;
    // sum_xx is above 0 here, since the spread was.
    model.per_degree_day = sum_xy / sum_xx;
  }
  if (model.per_degree_day <= 0) return std::nullopt;
  return model;
}

}  // namespace

std::vector<double> ForecastUse(const UseHistory& history, Day so_far_first,
                                Day first, Day last,
                                const DegreeDayTable* degree_days) {
  std::vector<double> forecast;
  if (first > last) return forecast;
  forecast.reserve(static_cast<size_t>((last - first).count() + 1));

  const Day so_far_last = first - days(1);
  const Day before_first = YearBefore(so_far_first);
  const Day before_so_far_last = YearBefore(so_far_last);
  const Day before_last = YearBefore(last);
  const double before_so_far =
      history.UseOver(before_first, before_so_far_last);
  // The use a year before must be above 0 to divide by, and the range checked runs through the
  // days to come as well, so that no gap is forecast as 0.
  if (so_far_first <= so_far_last && before_so_far > 0 &&
      history.HasUseOnEvery(before_first, before_last)) {
    // 110 so far against 100 a year before gives 1.1, and a day of 5 then becomes 5.5.
    const double scale =
        history.UseOver(so_far_first, so_far_last) / before_so_far;
    for (Day day = first; day <= last; day += days(1)) {
      forecast.push_back(scale * history.UseOn(YearBefore(day)));
    }
    // A year before of next to no use scales beyond what a meter reads, or
    // a double holds: the recent days forecast instead.
    const auto past_a_meter = [](double use) {
      // Negated so that a NaN counts as past the bound too.
      return !(use <= kMeterReadingBounds.highest);
    };
    if (std::none_of(forecast.begin(), forecast.end(), past_a_meter)) {
      return forecast;
    }
    // The fallback appends to the same vector, which must hold one entry per day.
    forecast.clear();
  }

  const std::vector<UseHistory::DayUse> recent =
      history.RecentMeasuredDays(kRecentDays);
  if (recent.empty()) return forecast;
  double mean = 0;
  for (const UseHistory::DayUse& day : recent) mean += day.use;
  mean /= static_cast<double>(recent.size());
  const std::optional<HeatingModel> heating =
      degree_days != nullptr ? FitHeating(recent, *degree_days) : std::nullopt;
  for (Day day = first; day <= last; day += days(1)) {
    if (!heating) {
      forecast.push_back(mean);
      continue;
    }
    const Day before = YearBefore(day);
    // |degree_days| is not null here: |heating| is only set when it was given.
    const DegreeDays then = degree_days->DegreeDaysOver(before, before);
    // At the mean degree days a line with an unclamped base gives the mean use of the fitted days:
    // 3 + 0.5 * 5 = 5.5 for uses of 3 and 8.
    const double x =
        then.no_temperature > 0 ? heating->mean_degree_days : then.degree_days;
    forecast.push_back(heating->base + heating->per_degree_day * x);
  }
  return forecast;
}

}  // namespace torvalin
