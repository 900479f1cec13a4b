// The use of each period (day, ISO week, month or year) of the readings,
// with energy and cost, and the totals: what `torvalin-cli report` shows.
#ifndef TORVALIN_REPORT_USE_REPORT_H_
#define TORVALIN_REPORT_USE_REPORT_H_

#include <optional>
#include <string>
#include <vector>

#include "report/calendar.h"
#include "report/daily_use.h"
#include "report/readings.h"

namespace torvalin::report {

struct ReportOptions {
  PeriodKind by = PeriodKind::kMonth;
  // Only the days from |from| to |to| (both included) count; the use is
  // spread over the days first, so a gap across a boundary gives each side
  // its share.
  std::optional<Day> from;
  std::optional<Day> to;
  std::optional<double> factor;  // energy per unit of reading
  std::optional<double> price;   // per unit of energy, or of reading
};

struct PeriodUse {
  std::string name;  // "2024-03"; "Total" for the totals
  double use = 0;
  double estimated_use = 0;  // the part of |use| on estimated days
  long long days = 0;        // days with a use
  long long estimated = 0;   // of those, estimated
  long long anomalies = 0;   // days flagged as anomalies
  std::optional<double> energy;
  std::optional<double> cost;
};

struct UseReport {
  PeriodKind by = PeriodKind::kMonth;
  bool has_energy = false;
  bool has_cost = false;
  // Only periods that hold a day with a use or an anomaly, in day order.
  std::vector<PeriodUse> periods;
  PeriodUse total;
  // The first and last day that counted; unset in an empty report.
  std::optional<Day> first_day;
  std::optional<Day> last_day;
  // Sentences for the user about the readings, each beginning with a
  // reading's date: "0224-03-15: more than a year from the readings
  // around it; a mistyped year?" for each of LoneReadings.
  std::vector<std::string> notes;
};

// The report of |readings| (in day order, as ReadingsCollector gives them).
UseReport BuildReport(const std::vector<Reading>& readings,
                      const ReportOptions& options);

// The number of periods BuildReport(readings, options) gives, counted
// from the readings' days without building them (a chart has room for
// only so many, and --by day over a mistyped year makes millions).
long long CountReportPeriods(const std::vector<Reading>& readings,
                             const ReportOptions& options);

}  // namespace torvalin::report

#endif  // TORVALIN_REPORT_USE_REPORT_H_
