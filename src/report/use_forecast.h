// The use of the days an open period has still to come: from the same
// days of the year before, scaled by how this period compares with them so
// far, or else from the mean of the last measured days.
#ifndef TORVALIN_REPORT_USE_FORECAST_H_
#define TORVALIN_REPORT_USE_FORECAST_H_

#include <vector>

#include "calendar/calendar.h"
#include "readings/daily_use.h"
#include "report/temperatures.h"

namespace torvalin {

// The use of any run of days of the spans, found by binary search over
// running sums (a forecast looks up a year of days among 36,500).
class UseHistory {
 public:
  // |spans| in day order, one after the other, as SpreadUse gives them.
  explicit UseHistory(std::vector<UseSpan> spans);

  const std::vector<UseSpan>& spans() const { return spans_; }

  // The use of the days from |first| to |last|; 0 for days without one.
  double UseOver(Day first, Day last) const;
  double UseOn(Day day) const { return UseOver(day, day); }

  // Whether every day from |first| to |last| has a use: the readings cover
  // it and it is no day after a fall.
  bool HasUseOnEvery(Day first, Day last) const;

  // The last |count| measured (not estimated) days, or all of them where
  // there are fewer, each with its use; the latest first.
  struct DayUse {
    Day day;
    double use;
  };
  std::vector<DayUse> RecentMeasuredDays(long long count) const;

 private:
  struct Totals {
    double use = 0;
    long long days_without_use = 0;
  };
  // The totals of the days up to |day|, included.
  Totals TotalsUpTo(Day day) const;

  std::vector<UseSpan> spans_;
  std::vector<Totals> before_;  // the totals of the spans before each
};

// How many of the last measured days the mean stands on.
inline constexpr long long kRecentDays = 28;

// The forecast use of each day from |first| to |last| (the days after the
// last reading up to the open period's end), in day order, for the period
// whose covered days so far run from |so_far_first| to the day before
// |first|. From the same calendar days a year before when each of those
// and of the days so far a year before has a use, scaled by this period's
// use so far over theirs, unless a day's use would then be more than any
// meter reads (10^12); else each day the mean of the last kRecentDays
// measured days or, with |degree_days| (may be null) and where those days'
// use rises with their degree days, a least-squares base plus use per
// degree day of them, by the same days' degree days a year before (the
// mean where a day then has no temperature). Empty when there is no
// measured day to go by.
std::vector<double> ForecastUse(const UseHistory& history, Day so_far_first,
                                Day first, Day last,
                                const DegreeDayTable* degree_days = nullptr);

}  // namespace torvalin

#endif  // TORVALIN_REPORT_USE_FORECAST_H_
