// The figures the hub's live sensors show, from the report under the
// events: the newest reading, the energy total, this month's, this billing
// year's and the month's forecast cost, the balance, today's price per kWh
// and how old the newest good value is.
#ifndef TORVALIN_HUB_HUB_FIGURES_H_
#define TORVALIN_HUB_HUB_FIGURES_H_

#include <optional>
#include <vector>

#include "calendar/calendar.h"
#include "readings/readings.h"
#include "report/report_units.h"
#include "report/use_report.h"

namespace torvalin {

struct HubFigures {
  // The newest reading that counts (under the events, no misread), its
  // day and the days from it to today.
  std::optional<double> reading;
  std::optional<Day> newest_day;
  std::optional<long long> days_since;
  // Minutes east of UTC of the newest day's local midnight, which the
  // hub's timestamp carries.
  int newest_utc_offset_minutes = 0;
  std::optional<double> energy_total;  // kWh over every day
  std::optional<double> month_cost;    // of today's month so far
  std::optional<double> month_forecast_cost;
  std::optional<double> billing_year_cost;  // of today's billing year so far
  std::optional<double> billing_year_balance;
  // The price of a kWh on today, under the tariffs or [REPORT] Price; none
  // without a factor, when the price is per unit of reading.
  std::optional<double> price_per_kwh;
  ReportUnits units;
};

// The figures of |readings| (as ReadingsCollector gives them) under
// |options| (with its ledger and events loaded) on the day |today|.
HubFigures BuildHubFigures(const std::vector<Reading>& readings,
                           const ReportOptions& options, Day today);

}  // namespace torvalin

#endif  // TORVALIN_HUB_HUB_FIGURES_H_
