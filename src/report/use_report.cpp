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
    Day first = span.first;
    Day last = span.last;
    if (options.from) first = std::max(first, *options.from);
    if (options.to) last = std::min(last, *options.to);
    // Days that give the report nothing make no period.
    if (span.kind == UseSpan::Kind::kNoUse) {
      if (span.last > last || span.last < first) continue;
      first = span.last;
    }
    // Periods are cut from the span in day order, one at a time.
    for (Day day = first; day <= last;) {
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
  return report;
}

}  // namespace torvalin::report
