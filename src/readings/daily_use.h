// The use of each day, spread from the readings: between two readings the
// rise is shared evenly by the days after the first up to the second.
#ifndef TORVALIN_READINGS_DAILY_USE_H_
#define TORVALIN_READINGS_DAILY_USE_H_

#include <optional>
#include <vector>

#include "readings/readings.h"

namespace torvalin {

// A run of consecutive days with the same daily use, from one step between
// two consecutive readings (so a gap of years is one span, not thousands
// of days).
struct UseSpan {
  enum class Kind {
    kMeasured,   // a reading on the day before and on the day itself
    kEstimated,  // a share of a rise over several days
    kNoUse,      // the reading fell, or a new meter came: no use counted
  };
  Day first;  // first and last day of the span
  Day last;
  Kind kind = Kind::kMeasured;
  double daily_use = 0;  // of each day; 0 for kNoUse
  // Every day of the span is an anomaly: its use is more than 10 times the
  // median use of the measured days, and more than 1.
  bool too_high = false;
  // The last day is an anomaly: the reading fell there (a misread or a new
  // meter), and the next step starts from the lower reading.
  bool fell = false;

  long long DayCount() const { return (last - first).count() + 1; }
};

// The spans of |readings| (in day order, as ReadingsCollector or
// ApplyEvents gives them), in day order. The first reading's day has no
// use. The days from the reading before a new meter's first to the day
// before its first day have no use and no fall (the old meter's last
// reading is unknown). With the old meter's final reading
// (Reading::old_meter_final) its rise is shared by the days after its
// reading before up to the new meter's first day, which adds the new
// meter's use to its share: one measured day when the old meter was read
// the day before and the new one on the day.
std::vector<UseSpan> SpreadUse(const std::vector<Reading>& readings);

// The median of |values|, which it reorders; nullopt when there is none.
std::optional<double> Median(std::vector<double>& values);

// The rule for a day's use that is flagged as too high, with the median of
// the measured days' uses.
bool IsTooHigh(double daily_use, double median);

}  // namespace torvalin

#endif  // TORVALIN_READINGS_DAILY_USE_H_
