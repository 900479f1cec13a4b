/*
 * Pairs a test on the whole report with a function that picks one value out of a period, row by
 * row. The formats walk the rows in order, skip those whose test fails and call the value function
 * for the periods and the total. Order matters beyond looks: FormatTable marks an open period on
 * the first cell and aligns that cell left, so Period must stay first, and AppendJsonObject writes
 * a nested object where its first shown row stands. The name is returned as a view, so the
 * PeriodUse must outlive the value.
 */
#include "report/report_columns.h"

namespace torvalin {

namespace {

bool Always(const UseReport&) { return true; }
bool WithEnergy(const UseReport& report) { return report.has_energy; }
bool WithCost(const UseReport& report) { return report.has_cost; }
// Gates both Paid and Balance, so the two appear or vanish together.
bool WithPaid(const UseReport& report) { return report.has_paid; }
bool WithPrevious(const UseReport& report) { return report.has_previous; }
// Both flags are needed: with has_previous alone, the "previous" object would get an energy key
// even in a report without energy.
bool WithPreviousEnergy(const UseReport& report) {
  return report.has_previous && report.has_energy;
}
bool WithPreviousCost(const UseReport& report) {
  return report.has_previous && report.has_cost;
}
bool WithTemperatures(const UseReport& report) {
  return report.has_temperatures;
}
// This row stands after the temperature columns, yet its key joins the "previous" object begun
// further up, because JsonObjectWithin gathers the keys by json_in and not by position.
bool WithPreviousPerDegreeDay(const UseReport& report) {
  return report.has_previous && report.has_temperatures;
}
bool WithForecast(const UseReport& report) { return report.has_forecast; }
bool WithForecastEnergy(const UseReport& report) {
  return report.has_forecast && report.has_energy;
}
bool WithForecastCost(const UseReport& report) {
  return report.has_forecast && report.has_cost;
}
// Shared by ForecastPaid and ForecastBalance.
bool WithForecastPaid(const UseReport& report) {
  return report.has_forecast && report.has_paid;
}

// A figure of the year before or of the forecast, none without them.
template <std::optional<double> UseFigures::*kFigure>
ColumnValue Previous(const PeriodUse& period) {
  // The empty optional is spelled out because a default ColumnValue would hold its first
  // alternative, an empty name, and print as an empty cell instead of the dash for a missing
  // amount.
  if (!period.previous) return std::optional<double>();
  return (*period.previous).*kFigure;
}
template <std::optional<double> UseFigures::*kFigure>
ColumnValue Forecast(const PeriodUse& period) {
  if (!period.forecast) return std::optional<double>();
  return (*period.forecast).*kFigure;
}

// Header, JSON key, the JSON object it is in, page label, page suffix,
// when shown, the value, of periods only.
constexpr ReportColumn kColumns[] = {
    {"Period", "period", "", "Period", "", Always,
     [](const PeriodUse& p) -> ColumnValue { return std::string_view(p.name); },
     false},
    {"Use", "use", "", "Use", "", Always,
     [](const PeriodUse& p) -> ColumnValue { return std::optional(p.use); },
     false},
    {"Days", "days", "", "", "", Always,
     [](const PeriodUse& p) -> ColumnValue { return p.days; }, false},
    {"Estimated", "estimated", "", "", "", Always,
     [](const PeriodUse& p) -> ColumnValue { return p.estimated; }, false},
    {"Anomalies", "anomalies", "", "", "", Always,
     [](const PeriodUse& p) -> ColumnValue { return p.anomalies; }, false},
    {"Energy", "energy", "", "Energy", "", WithEnergy,
     [](const PeriodUse& p) -> ColumnValue { return p.energy; }, false},
    {"Cost", "cost", "", "Cost", "", WithCost,
     [](const PeriodUse& p) -> ColumnValue { return p.cost; }, false},
    {"Paid", "paid", "", "Paid", "", WithPaid,
     [](const PeriodUse& p) -> ColumnValue { return p.paid; }, false},
    {"Balance", "balance", "", "Balance", "", WithPaid,
     [](const PeriodUse& p) -> ColumnValue { return p.balance; }, false},
    {"Previous", "use", "previous", "Year before", "", WithPrevious,
     [](const PeriodUse& p) -> ColumnValue {
       // Without a year before, the table shows a dash, the CSV file a blank cell and the JSON
       // "previous": null.
       if (!p.previous) return std::optional<double>();
       return std::optional(p.previous->use);
     },
     true},
    {"", "energy", "previous", "", "", WithPreviousEnergy,
     Previous<&UseFigures::energy>, true},
    {"PreviousCost", "cost", "previous", "", "", WithPreviousCost,
     Previous<&UseFigures::cost>, true},
    {"Change", "change", "", "Change", " %", WithPrevious,
     [](const PeriodUse& p) -> ColumnValue { return p.change; }, true},
    {"DegreeDays", "degree_days", "", "Degree days", "", WithTemperatures,
     [](const PeriodUse& p) -> ColumnValue {
       return std::optional(p.degree_days);
     },
     false},
    {"UsePerDegreeDay", "use_per_degree_day", "", "Per degree day", "",
     WithTemperatures,
     [](const PeriodUse& p) -> ColumnValue { return p.use_per_degree_day; },
     false},
    {"NoTemperature", "no_temperature", "", "", "", WithTemperatures,
     [](const PeriodUse& p) -> ColumnValue { return p.no_temperature; }, false},
    {"PreviousUsePerDegreeDay", "use_per_degree_day", "previous", "", "",
     WithPreviousPerDegreeDay, Previous<&UseFigures::use_per_degree_day>, true},
    {"Forecast", "use", "forecast", "", "", WithForecast,
     [](const PeriodUse& p) -> ColumnValue {
       // Unlike the year before, a missing forecast drops the whole "forecast" object from that
       // period's JSON; the table and the CSV file still keep the cell.
       if (!p.forecast) return std::optional<double>();
       return std::optional(p.forecast->use);
     },
     false},
    {"ForecastEnergy", "energy", "forecast", "", "", WithForecastEnergy,
     Forecast<&UseFigures::energy>, false},
    {"ForecastCost", "cost", "forecast", "", "", WithForecastCost,
     Forecast<&UseFigures::cost>, false},
    {"ForecastPaid", "paid", "forecast", "", "", WithForecastPaid,
     Forecast<&UseFigures::paid>, false},
    {"ForecastBalance", "balance", "forecast", "", "", WithForecastPaid,
     Forecast<&UseFigures::balance>, false},
};

}  // namespace

// The array has static storage, so callers may keep pointers to its rows, as TextColumns does.
std::span<const ReportColumn> ReportColumns() { return kColumns; }

}  // namespace torvalin
