/*
 * Computes the overview by running BuildReport many times over the same readings, each time with a
 * copy of the options narrowed to one range or tab. BuildOverview fixes the last day first, since
 * the ranges and tabs all end there by default; it then fills the ranges, the tabs through
 * SetTabWindow, and finally the forecast from the finished month tab. SetTabWindow can later
 * replace a single tab, but needs the last day that BuildOverview has set.
 */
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
  // |options| is a copy, so the caller's own range stays as it was. The year before is asked for
  // by a second call with shifted days, hence no compare here.
  options.from = from;
  options.to = to;
  options.compare = false;
  options.forecast = false;
  const UseReport use = BuildReport(readings, options);
  // Keeps "no day counts" apart from a use of zero.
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
  // The current range falls back to empty figures, while the year before stays unset, so that a
  // missing year is not taken for one without use.
  range.now = TotalOf(readings, options, from, to).value_or(UseFigures{});
  range.year_before =
      TotalOf(readings, options, YearBefore(from), YearBefore(to));
  return range;
}

// A day or a week beside the same weekdays 52 weeks before: a Monday
// beside a Monday, as a week's use follows its working days.
RangeFigures FiguresOfWeekdays(const std::vector<Reading>& readings,
                               const ReportOptions& options, std::string name,
                               Day from, Day to) {
  // 364 is 52 times 7, so the weekday stays: Monday 2024-03-18 is set beside Monday 2023-03-20.
  constexpr std::chrono::days kWeeksBefore(364);
  RangeFigures range;
  range.name = std::move(name);
  range.dates = std::string(WeekdayName(from)) + " " + DateText(from);
  if (to != from) {
    range.dates += " to " + std::string(WeekdayName(to)) + " " + DateText(to);
  }
  range.first = from;
  range.last = to;
  range.weekdays = true;
  range.now = TotalOf(readings, options, from, to).value_or(UseFigures{});
  range.year_before =
      TotalOf(readings, options, from - kWeeksBefore, to - kWeeksBefore);
  range.before_name = "The same weekdays a year before";
  return range;
}

// The first day a tab shows: enough periods to read, few enough for bars
// a finger can tap.
std::optional<Day> TabStart(PeriodKind kind, Day last) {
  using std::chrono::days;
  switch (kind) {
    case PeriodKind::kDay:
      // Both ends count, so 59 days back makes 60 bars; likewise 51 weeks back makes 52 and 23
      // months back makes 24, the open period included.
      return last - days(59);
    case PeriodKind::kWeek:
      return PeriodStart(last - days(7 * 51), PeriodKind::kWeek);
    case PeriodKind::kMonth:
      return MonthsOn(PeriodStart(last, PeriodKind::kMonth), -23);
    // Years and billing years get no start of their own, and TabReport then keeps the one in the
    // options, if there is one.
    case PeriodKind::kYear:
    case PeriodKind::kBill:
      break;
  }
  return std::nullopt;
}

// The first day of the last |count| periods of |kind| up to |end|.
Day LastPeriodsFrom(PeriodKind kind, Day end, long long count) {
  // The period holding |end| is one of the |count|: 3 months up to 2024-03-17 go back 2, to
  // 2024-01-01.
  const int back = static_cast<int>(count - 1);
  switch (kind) {
    case PeriodKind::kDay:
      return end - std::chrono::days(back);
    case PeriodKind::kWeek:
      return PeriodStart(end - std::chrono::days(7 * back), kind);
    case PeriodKind::kMonth:
      return MonthsOn(PeriodStart(end, kind), -back);
    case PeriodKind::kYear:
    case PeriodKind::kBill:
      break;
  }
  return MonthsOn(end, -12 * back);
}

// The report of tab |kind| over |window| up to the day |last|, and the
// window's first day as it was taken.
UseReport TabReport(const std::vector<Reading>& readings,
                    const ReportOptions& options, PeriodKind kind, Day last,
                    TabWindow& window) {
  ReportOptions tab = options;
  tab.by = kind;
  tab.compare = true;
  tab.forecast = true;
  tab.to = window.to;
  // The usual start is counted back from the window's own end when it has one, not from the last
  // reading.
  const Day end = window.to.value_or(last);
  if (window.from) {
    tab.from = window.from;
  } else if (const auto start = TabStart(kind, end)) {
    // The default start never reaches back before the options' own first day; a start named in the
    // window replaces that day instead.
    tab.from = std::max(*start, options.from.value_or(*start));
  }
  // Years of a mistyped date, or a query for decades of days, would be
  // too many bars: the last ones only.
  if (CountReportPeriods(readings, tab) > kMaxChartPeriods) {
    tab.from = LastPeriodsFrom(kind, end, kMaxChartPeriods);
    if (CountReportPeriods(readings, tab) > kMaxChartPeriods) {
      tab.from = MonthsOn(end, -12 * static_cast<int>(kMaxChartPeriods - 1));
    }
  }
  // Hands the start really used back to the caller, after any default or shortening; it stays
  // unset when neither the window, the tab nor the options gave one.
  window.from = tab.from;
  return BuildReport(readings, tab);
}

}  // namespace

Day HeatingSeasonStart(Day day) {
  // January to June belong to the season begun the year before: 2024-03-10 gives 2023-07-01, while
  // 2024-07-01 gives itself.
  const std::chrono::year_month_day date(day);
  const std::chrono::year year = date.month() >= std::chrono::July
                                     ? date.year()
                                     : date.year() - std::chrono::years(1);
  return std::chrono::sys_days(year / std::chrono::July / 1);
}

void SetTabWindow(Overview& overview, const std::vector<Reading>& readings,
                  const ReportOptions& options, PeriodKind kind,
                  std::optional<Day> from, std::optional<Day> to) {
  // Without readings there is no last day to count back from, and the tab keeps its empty report.
  if (!overview.last_day) return;
  const std::size_t i = TabIndex(kind);
  // |from_given| is taken here because TabReport fills in |from| afterwards, when a default could
  // no longer be told from a day asked for.
  TabWindow window{.from = from, .to = to, .from_given = from.has_value()};
  overview.tabs[i] =
      TabReport(readings, options, kind, *overview.last_day, window);
  overview.tab_from[i] = window.from;
  overview.tab_windows[i] = window;
}

// A kind not in kTabs would give kTabs.size(), one past the end of the per-tab arrays, so a new
// kind shown as a tab must be added there.
std::size_t TabIndex(PeriodKind kind) {
  return static_cast<std::size_t>(std::ranges::find(kTabs, kind) -
                                  kTabs.begin());
}

Overview BuildOverview(const std::vector<Reading>& readings,
                       const ReportOptions& options, Day today,
                       std::optional<long long> stale_after) {
  Overview overview;
  if (stale_after) {
    // Done before the return for empty readings, so that this check runs for them too.
    if (const auto stale = CheckStale(readings, today, *stale_after)) {
      overview.stale = StaleMessage(*stale);
    }
  }
  if (readings.empty()) return overview;
  // Relies on |readings| being in day order: the front and back are taken as the first and last
  // day.
  overview.last_reading = readings.back();
  overview.days_since_reading = (today - readings.back().day).count();
  const std::vector<Reading> under_events =
      ApplyEvents(readings, options.events).readings;
  // A reading kept by an event is the user's word that it is right.
  const bool kept =
      std::ranges::any_of(options.events.events(), [&](const Event& event) {
        return event.kind == EventKind::kKeep &&
               event.day == readings.back().day;
      });
  if (!kept) {
    overview.last_reading_check =
        CheckReadingOn(under_events, readings.back().day);
  }
  overview.left_out = CountReadings(under_events, options.events).left_out;
  overview.events = options.events.events();
  // The figures run up to the last reading: a file collected last week
  // still shows its month.
  const Day last = std::min(today, readings.back().day);

  overview.first_day = readings.front().day;
  overview.last_day = last;
  overview.units = options.units;

  // With today 2024-03-17, a last reading on the 16th or 17th gives the 16th, "Yesterday"; one on
  // the 14th gives the 14th, "Last day".
  const Day yesterday = std::min(today - std::chrono::days(1), last);
  overview.ranges.push_back(FiguresOfWeekdays(
      readings, options,
      yesterday == today - std::chrono::days(1) ? "Yesterday" : "Last day",
      yesterday, yesterday));
  overview.ranges.push_back(
      FiguresOfWeekdays(readings, options, "This week",
                        PeriodStart(last, PeriodKind::kWeek), last));
  const Day month_start = PeriodStart(last, PeriodKind::kMonth);
  overview.ranges.push_back(
      FiguresOfRange(readings, options, "This month", month_start, last));
  const Day bill_start =
      PeriodStart(last, PeriodScheme(PeriodKind::kBill, options.billing_start));
  overview.ranges.push_back(
      FiguresOfRange(readings, options, "This billing year", bill_start, last));
  // The added day keeps the range to one year: up to 2024-03-17 it starts on 2023-03-18, not on
  // the 17th, which would count that date twice.
  overview.ranges.push_back(
      FiguresOfRange(readings, options, "Last 12 months",
                     YearBefore(last) + std::chrono::days(1), last));

  // The season's figure is the use per degree day, which needs temperatures.
  if (!options.temperatures.empty()) {
    RangeFigures season =
        FiguresOfRange(readings, options, "This heating season",
                       HeatingSeasonStart(last), last);
    season.before_name = "Last season, the same days";
    season.per_degree_day = true;
    overview.ranges.push_back(std::move(season));
  }

  for (const PeriodKind kind : kTabs) {
    SetTabWindow(overview, readings, options, kind, std::nullopt, std::nullopt);
  }
  // Read only after the loop above has built the tabs; the last period of the month tab is the one
  // that can carry a forecast.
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
