// The figures a scraper reads, in the Prometheus text format: the last
// reading and its time, the last collection's success time and failed
// days, the total use and this month's use and cost.
#ifndef TORVALIN_DASHBOARD_METRICS_TEXT_H_
#define TORVALIN_DASHBOARD_METRICS_TEXT_H_

#include <optional>
#include <string>

#include "readings/readings.h"

namespace torvalin {

struct MetricsFigures {
  std::optional<Reading> last_reading;
  std::optional<double> use_total;
  // Seconds since 1970 of the last collection that ended without failure.
  std::optional<long long> last_success_time;
  std::optional<long long> last_failed_days;  // of the last collection
  // This month's, as the page's card shows them.
  std::optional<double> month_use;
  std::optional<double> month_cost;
};

// Each metric with its HELP and TYPE lines; one without a value is left
// out. Numbers with "." whatever the locale. Names follow promtool's
// rules: no unit word but a base unit's, so the failed days are
// "failures".
std::string MetricsText(const MetricsFigures& figures);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_METRICS_TEXT_H_
