// The hub's figures from the month and billing-year reports.
#include "hub/hub_figures.h"

#include <ctime>

#include "readings/event_readings.h"
#include "readings/reading_checks.h"

namespace torvalin {

namespace {

// The period of |report| that begins on |start|; nullptr when no day of it
// counted.
const PeriodUse* PeriodFrom(const UseReport& report, Day start) {
  for (const PeriodUse& period : report.periods) {
    if (period.start == start) return &period;
  }
  return nullptr;
}

// The price of a kWh on |day|: the options' price and factor win over the
// ledger's, as they do in the report.
std::optional<double> PricePerKwh(const ReportOptions& options, Day day) {
  const Tariff* tariff = options.tariffs.HoldingOn(day);
  std::optional<double> factor = options.factor;
  if (!factor && tariff) factor = tariff->factor;
  std::optional<double> price = options.price;
  if (!price && tariff) price = tariff->price;
  if (!factor || !price) return std::nullopt;
  return price;
}

}  // namespace

HubFigures BuildHubFigures(const std::vector<Reading>& readings,
                           const ReportOptions& options, Day today) {
  HubFigures figures;
  figures.units = options.units;
  const std::vector<Reading> counted =
      CountReadings(ApplyEvents(readings, options.events).readings,
                    options.events)
          .readings;
  if (!counted.empty()) {
    figures.reading = counted.back().value;
    figures.newest_day = counted.back().day;
    figures.days_since = (today - counted.back().day).count();
    figures.newest_utc_offset_minutes =
        LocalUtcOffsetMinutes(counted.back().day);
  }
  figures.price_per_kwh = PricePerKwh(options, today);
  if (readings.empty()) return figures;

  ReportOptions months = options;
  months.by = PeriodKind::kMonth;
  months.from.reset();
  months.to.reset();
  months.compare = false;
  months.forecast = true;
  const UseReport by_month = BuildReport(readings, months);
  figures.energy_total = by_month.total.energy;
  if (const PeriodUse* month =
          PeriodFrom(by_month, PeriodStart(today, PeriodKind::kMonth))) {
    figures.month_cost = month->cost;
    if (month->forecast) figures.month_forecast_cost = month->forecast->cost;
  }

  ReportOptions bills = months;
  bills.by = PeriodKind::kBill;
  bills.forecast = false;
  const UseReport by_bill = BuildReport(readings, bills);
  const PeriodScheme bill_scheme(PeriodKind::kBill, options.billing_start);
  if (const PeriodUse* year =
          PeriodFrom(by_bill, PeriodStart(today, bill_scheme))) {
    figures.billing_year_cost = year->cost;
    figures.billing_year_balance = year->balance;
  }
  return figures;
}

int LocalUtcOffsetMinutes(Day day) {
  const std::chrono::year_month_day date(day);
  std::tm local{};
  local.tm_year = static_cast<int>(date.year()) - 1900;
  local.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  local.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  local.tm_isdst = -1;  // the zone's rule decides
  const std::time_t utc = std::mktime(&local);
  if (utc == static_cast<std::time_t>(-1)) return 0;
  // mktime puts the local time it found into |local| (01:00 where midnight
  // was skipped): that time read as UTC, less the instant, is the offset.
  const std::chrono::sys_days local_day = std::chrono::year_month_day(
      std::chrono::year(local.tm_year + 1900),
      std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
      std::chrono::day(static_cast<unsigned>(local.tm_mday)));
  const long long local_seconds =
      std::chrono::duration_cast<std::chrono::seconds>(
          local_day.time_since_epoch())
          .count() +
      local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  return static_cast<int>((local_seconds - static_cast<long long>(utc)) / 60);
}

}  // namespace torvalin
