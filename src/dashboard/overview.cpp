#include "dashboard/overview.h"

#include <algorithm>
#include <chrono>

#include "readings/event_readings.h"
#include "report/use_chart.h"

namespace torvalin {

namespace {

UseFigures FiguresOf(const PeriodUse& period) {
  return {.use = period.use,
          .energy = period.energy,
          .cost = period.cost,
          .use_per_degree_day = period.use_per_degree_day};
}

// The totals of the days |from| to |to|, none when no day of them counts.
std::optional<UseFigures> TotalOf(const std::vector<Reading>& readings,
                                  ReportOptions options, Day from, Day to) {
  options.from = from;
  options.to = to;
  options.compare = false;
  options.forecast = false;
  const UseReport use = BuildReport(readings, options);
  if (use.periods.empty()) return std::nullopt;
  return FiguresOf(use.total);
}

RangeFigures FiguresOfRange(const std::vector<Reading>& readings,
                            const ReportOptions& options, std::string name,
                            Day from, Day to) {
  RangeFigures range;
  range.name = std::move(name);
  range.dates = DateText(from) + " to " + DateText(to);
  range.first = from;
  range.last = to;
  range.now = TotalOf(readings, options, from, to).value_or(UseFigures{});
  range.year_before =
      TotalOf(readings, options, YearBefore(from), YearBefore(to));
  return range;
}

// The first day a tab shows: enough periods to read, few enough for bars
// a finger can tap.
std::optional<Day> TabStart(PeriodKind kind, Day last) {
  using std::chrono::days;
  switch (kind) {
    case PeriodKind::kDay:
      return last - days(59);
    case PeriodKind::kWeek:
      return PeriodStart(last - days(7 * 51), PeriodKind::kWeek);
    case PeriodKind::kMonth:
      return MonthsOn(PeriodStart(last, PeriodKind::kMonth), -23);
    case PeriodKind::kYear:
    case PeriodKind::kBill:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::size_t TabIndex(PeriodKind kind) {
  return static_cast<std::size_t>(std::ranges::find(kTabs, kind) -
                                  kTabs.begin());
}

Overview BuildOverview(const std::vector<Reading>& readings,
                       const ReportOptions& options, Day today,
                       std::optional<long long> stale_after) {
  Overview overview;
  if (stale_after) {
    if (const auto stale = CheckStale(readings, today, *stale_after)) {
      overview.stale = StaleMessage(*stale);
    }
  }
  if (readings.empty()) return overview;
  overview.last_reading = readings.back();
  overview.days_since_reading = (today - readings.back().day).count();
  overview.last_reading_check = CheckReadingOn(
      ApplyEvents(readings, options.events).readings, readings.back().day);
  // The figures run up to the last reading: a file collected last week
  // still shows its month.
  const Day last = std::min(today, readings.back().day);

  const Day month_start = PeriodStart(last, PeriodKind::kMonth);
  overview.ranges.push_back(
      FiguresOfRange(readings, options, "This month", month_start, last));
  const Day bill_start =
      PeriodStart(last, PeriodScheme(PeriodKind::kBill, options.billing_start));
  overview.ranges.push_back(
      FiguresOfRange(readings, options, "This billing year", bill_start, last));
  overview.ranges.push_back(
      FiguresOfRange(readings, options, "Last 12 months",
                     YearBefore(last) + std::chrono::days(1), last));

  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    ReportOptions tab = options;
    tab.by = kTabs[i];
    tab.compare = true;
    tab.forecast = true;
    if (const auto start = TabStart(kTabs[i], last)) {
      tab.from = std::max(*start, options.from.value_or(*start));
    }
    // Years of a mistyped date would be too many bars: the last ones only.
    if (CountReportPeriods(readings, tab) > kMaxChartPeriods) {
      tab.from = MonthsOn(last, -12 * static_cast<int>(kMaxChartPeriods - 1));
    }
    overview.tabs[i] = BuildReport(readings, tab);
    overview.tab_from[i] = tab.from;
  }
  const UseReport& months = overview.tabs[TabIndex(PeriodKind::kMonth)];
  overview.has_energy = months.has_energy;
  overview.has_cost = months.has_cost;
  if (!months.periods.empty() && months.periods.back().forecast) {
    overview.forecast = months.periods.back().forecast;
    overview.forecast_period = months.periods.back().name;
  }
  return overview;
}

}  // namespace torvalin
