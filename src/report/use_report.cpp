#include "report/use_report.h"

#include <algorithm>

namespace torvalin::report {

namespace {

// Energy and cost of |period| under |options|.
void Price(PeriodUse& period, const ReportOptions& options) {
  if (options.factor) period.energy = period.use * *options.factor;
  if (options.price) {
    period.cost =
        (period.energy ? *period.energy : period.use) * *options.price;
  }
}

// Adds |count| days of |span| to |period|.
void AddDays(PeriodUse& period, const UseSpan& span, long long count,
             bool holds_last_day) {
  if (span.kind != UseSpan::Kind::kNoUse) {
    const double use = span.daily_use * static_cast<double>(count);
    period.use += use;
    period.days += count;
    if (span.kind == UseSpan::Kind::kEstimated) {
      period.estimated += count;
      period.estimated_use += use;
    }
    if (span.too_high) period.anomalies += count;
  } else if (span.fell && holds_last_day) {
    period.anomalies += 1;
  }
}

struct DayRange {
  Day first;
  Day last;
};

// The days of |span| that give the report something under |options|.
std::optional<DayRange> CountedDays(const UseSpan& span,
                                    const ReportOptions& options) {
  DayRange range{span.first, span.last};
  if (options.from) range.first = std::max(range.first, *options.from);
  if (options.to) range.last = std::min(range.last, *options.to);
  // Of a fall, only its last day counts: it holds the anomaly.
  if (span.kind == UseSpan::Kind::kNoUse) {
    if (span.last > range.last || span.last < range.first) return std::nullopt;
    range.first = span.last;
  }
  if (range.first > range.last) return std::nullopt;
  return range;
}

}  // namespace

UseReport BuildReport(const std::vector<Reading>& readings,
                      const ReportOptions& options) {
  UseReport report;
  report.by = options.by;
  report.has_energy = options.factor.has_value();
  report.has_cost = options.price.has_value();
  report.total.name = "Total";

  std::optional<Day> open_start;  // start of report.periods.back()
  for (const UseSpan& span : SpreadUse(readings)) {
    // Days that give the report nothing make no period.
    const std::optional<DayRange> range = CountedDays(span, options);
    if (!range) continue;
    const Day last = range->last;
    // Periods are cut from the span in day order, one at a time.
    for (Day day = range->first; day <= last;) {
      const Day start = PeriodStart(day, options.by);
      const Day end = std::min(PeriodLast(day, options.by), last);
      if (!open_start || *open_start != start) {
        report.periods.emplace_back().name = PeriodName(day, options.by);
        open_start = start;
      }
      AddDays(report.periods.back(), span, (end - day).count() + 1,
              end == span.last);
      if (!report.first_day) report.first_day = day;
      report.last_day = end;
      day = end + std::chrono::days(1);
    }
  }

  for (PeriodUse& period : report.periods) {
    Price(period, options);
    report.total.use += period.use;
    report.total.estimated_use += period.estimated_use;
    report.total.days += period.days;
    report.total.estimated += period.estimated;
    report.total.anomalies += period.anomalies;
  }
  Price(report.total, options);
  for (const Day day : LoneReadings(readings)) {
    report.notes.push_back(
        DateText(day) +
        ": more than a year from the readings around it; a mistyped year?");
  }
  return report;
}

long long CountReportPeriods(const std::vector<Reading>& readings,
                             const ReportOptions& options) {
  long long count = 0;
  std::optional<long long> open;  // the number of the last period counted
  for (const UseSpan& span : SpreadUse(readings)) {
    const std::optional<DayRange> range = CountedDays(span, options);
    if (!range) continue;
    const long long first = PeriodNumber(range->first, options.by);
    const long long last = PeriodNumber(range->last, options.by);
    // A span that begins in the period the one before ended in adds to it.
    count += last - first + (open == first ? 0 : 1);
    open = last;
  }
  return count;
}

}  // namespace torvalin::report
