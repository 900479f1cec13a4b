// What the dashboard's overview shows of the report, computed from the
// readings: the last reading, this month, this billing year and the last
// 12 months each beside the year before, the open month's forecast, and
// the periods of each tab.
#ifndef TORVALIN_DASHBOARD_OVERVIEW_H_
#define TORVALIN_DASHBOARD_OVERVIEW_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "readings/reading_checks.h"
#include "readings/readings.h"
#include "report/use_report.h"

namespace torvalin {

// The tabs, in the order the page shows them.
inline constexpr std::array<PeriodKind, 5> kTabs = {
    PeriodKind::kDay, PeriodKind::kWeek, PeriodKind::kMonth, PeriodKind::kYear,
    PeriodKind::kBill};

// The index of |kind| in kTabs.
std::size_t TabIndex(PeriodKind kind);

// A named range of days and its figures beside those of the year before.
struct RangeFigures {
  std::string name;   // "This month"
  std::string dates;  // "2024-03-01 to 2024-03-17"
  Day first{};        // its first and last day
  Day last{};
  bool weekdays = false;  // its days named with their weekdays
  UseFigures now;
  std::optional<UseFigures> year_before;  // none without readings
  // What the year before is: the same dates, or for a day or a week the
  // same weekdays 364 days back.
  std::string before_name = "The year before";
  // The heating season's: the use per degree day is its figure.
  bool per_degree_day = false;
};

// The days a tab's table and chart show: from |from| (none: the first
// reading) to |to| (none: the last), and whether the query named them.
struct TabWindow {
  std::optional<Day> from;
  std::optional<Day> to;
  bool from_given = false;
};

struct Overview {
  std::optional<Reading> last_reading;
  long long days_since_reading = 0;  // from the last reading to today
  // Why the last reading looks misread, as collect tells it, under the
  // events; none when it fits or a keep event keeps it.
  std::optional<Misread> last_reading_check;
  // The readings the figures leave out as misread (CountReadings).
  std::vector<LeftOutReading> left_out;
  // The events, in day order.
  std::vector<Event> events;
  // What collect says when no good value came for longer than StaleAfter
  // ("no good value since 2026-03-01 (5 days)"); empty: none is set, or
  // the values are fresh.
  std::string stale;
  std::vector<RangeFigures> ranges;
  // The open month's expected whole, when it can be told.
  std::optional<UseFigures> forecast;
  std::string forecast_period;
  bool has_energy = false;
  bool has_cost = false;
  ReportUnits units;
  // The first reading's day and the last day the figures run to.
  std::optional<Day> first_day;
  std::optional<Day> last_day;
  // Each tab's report, limited to the periods a chart draws well: from
  // its first day on (none: all), with the year before and the forecast.
  std::array<UseReport, kTabs.size()> tabs;
  std::array<std::optional<Day>, kTabs.size()> tab_from;
  std::array<TabWindow, kTabs.size()> tab_windows;
};

// The overview of |readings| under |options| (whose by, from, to,
// compare and forecast it sets itself) on the day |today|, with the stale
// check of |stale_after| days when it is set.
Overview BuildOverview(const std::vector<Reading>& readings,
                       const ReportOptions& options, Day today,
                       std::optional<long long> stale_after = std::nullopt);

// Makes |overview|'s tab |kind| show the days |from| to |to| of
// |readings| (either none: the tab's usual last periods up to the other
// or the last reading), as BuildOverview does with |options|.
void SetTabWindow(Overview& overview, const std::vector<Reading>& readings,
                  const ReportOptions& options, PeriodKind kind,
                  std::optional<Day> from, std::optional<Day> to);

// The heating season |day| lies in begins on 1 July, so that one season
// holds a whole winter.
Day HeatingSeasonStart(Day day);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_OVERVIEW_H_
