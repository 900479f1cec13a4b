// The hub's figures from the month and billing-year reports.
#include "hub/hub_figures.h"

#include "platform/utc_offset.h"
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
        static_cast<int>(LocalUtcOffsetAtStartOf(counted.back().day).count());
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

}  // namespace torvalin
