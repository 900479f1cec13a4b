// The use of each period (day, ISO week, month, year or billing year) of
// the readings, with energy and cost under the tariffs, the instalments
// paid, the same period a year before and the open period's forecast, and
// the totals: what `torvalin-cli report` shows.
#ifndef TORVALIN_REPORT_USE_REPORT_H_
#define TORVALIN_REPORT_USE_REPORT_H_

#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "readings/daily_use.h"
#include "readings/events.h"
#include "readings/readings.h"
#include "report/report_units.h"
#include "report/tariff_ledger.h"
#include "report/temperatures.h"

namespace torvalin {

struct ReportOptions {
  PeriodKind by = PeriodKind::kMonth;
  BillingStart billing_start = kDefaultBillingStart;  // of PeriodKind::kBill
  // Only the days from |from| to |to| (both included) count; the use is
  // spread over the days first, so a gap across a boundary gives each side
  // its share.
  std::optional<Day> from;
  std::optional<Day> to;
  // The dated tariffs; without rows, |factor| and |price| alone price the
  // use, as one row from the first reading on.
  TariffLedger tariffs;
  // Energy per unit of reading and the price per unit of energy (or of
  // reading); with |tariffs|, each wins over the ledger's on every day.
  std::optional<double> factor;
  std::optional<double> price;
  // Daily mean outdoor temperatures: with any, periods add their heating
  // degree days under |heating_limit|.
  TemperatureSeries temperatures;
  double heating_limit = kDefaultHeatingLimit;
  bool compare = false;   // add the same period a year before
  bool forecast = false;  // add the open period's expected whole
  // What happened to the meter and its readings: the readings are taken
  // through ApplyEvents first, then CountReadings. With an events file, even an
  // empty one, |has_events| is set and the report lists them.
  EventList events;
  bool has_events = false;
  // What the figures are in ([REPORT] Unit and Currency).
  ReportUnits units;
};

// An event as the report shows it: in which of its periods it fell.
struct ReportEvent {
  Event event;
  // The index in UseReport::periods; none when no period holds its day.
  std::optional<size_t> period;
};

// Use, energy and cost of a period a year before, or of a forecast.
struct UseFigures {
  double use = 0;
  std::optional<double> energy;
  std::optional<double> cost;
  std::optional<double> use_per_degree_day;  // of a period a year before
  // Of a billing year's forecast with instalments: every instalment due in
  // the whole year, how many they are, and the expected cost less them
  // (positive: a back-payment is due at the year's end).
  std::optional<double> paid = std::nullopt;
  long long instalments = 0;
  std::optional<double> balance = std::nullopt;
};

struct PeriodUse {
  std::string name;  // "2024-03"; "Total" for the totals
  Day start{};       // the period's first day (of the calendar)
  double use = 0;
  double estimated_use = 0;  // the part of |use| on estimated days
  long long days = 0;        // days with a use
  long long estimated = 0;   // of those, estimated
  long long anomalies = 0;   // days flagged as anomalies
  // Sums over the days that have one; none where no day has.
  std::optional<double> energy;
  std::optional<double> cost;
  // Of a billing year with instalments: what fell due in it up to the last
  // reading, how many instalments that is, and the cost less that
  // (positive: a payment is due). A year that began before the first
  // reading has no balance, as its cost lacks the days before it:
  // |readings_from| is that reading's day.
  std::optional<double> paid;
  long long instalments = 0;
  std::optional<double> balance;
  std::optional<Day> readings_from;
  // With ReportOptions::compare: the same period a year before, none when
  // no day of it is covered, and the change of use in percent, none
  // without a previous use. Of the open period (the last reading lies
  // within it, before its last day), the year before holds only the same
  // days as it counts so far, and |open_until| is the last reading's day.
  std::optional<UseFigures> previous;
  std::optional<double> change;
  std::optional<Day> open_until;
  // Of the open period with ReportOptions::forecast: its expected whole.
  std::optional<UseFigures> forecast;
  // With temperatures: the heating degree days of the covered days, the
  // use per degree day (none without degree days), and how many covered
  // days have no temperature (and count none).
  double degree_days = 0;
  std::optional<double> use_per_degree_day;
  long long no_temperature = 0;
};

struct UseReport {
  PeriodKind by = PeriodKind::kMonth;
  bool has_energy = false;
  bool has_cost = false;
  bool has_paid = false;      // paid and balance
  bool has_previous = false;  // previous and change
  bool has_forecast = false;
  bool has_temperatures = false;  // degree days and use per degree day
  bool has_events = false;        // an events file was read
  // Only periods that hold a day with a use, an anomaly or a standing
  // charge, in day order.
  std::vector<PeriodUse> periods;
  PeriodUse total;
  // The first and last day that counted; unset in an empty report.
  std::optional<Day> first_day;
  std::optional<Day> last_day;
  // Sentences for the user about the readings and the tariffs: "0224-03-15:
  // more than a year from the readings around it; a mistyped year?" for
  // each of LoneReadings, "no tariff before 2024-01-01: 31 days without
  // cost", "billing year 2025-09-01: readings only from 2025-12-19 on, so
  // no balance", the ledger's TariffNotes, and each reading CountReadings
  // leaves out ("1241110 on 2026-03-04 left out: 30 × the usual day; it
  // counts once a later reading confirms it").
  std::vector<std::string> notes;
  // Every event of ReportOptions::events, in day order.
  std::vector<ReportEvent> events;
  ReportUnits units;  // of ReportOptions::units
};

// The report of |readings| (in day order, as ReadingsCollector gives them)
// under |options|' events.
UseReport BuildReport(const std::vector<Reading>& readings,
                      const ReportOptions& options);

// The number of periods BuildReport(readings, options) gives, counted
// from the readings' days without building them (a chart has room for
// only so many, and --by day over a mistyped year makes millions).
long long CountReportPeriods(const std::vector<Reading>& readings,
                             const ReportOptions& options);

}  // namespace torvalin

#endif  // TORVALIN_REPORT_USE_REPORT_H_
