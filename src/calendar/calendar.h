// The one vocabulary of dates: a day is a std::chrono::sys_days, written
// "yyyy-mm-dd"; the day, ISO week, month, year and billing year a day
// belongs to.
#ifndef TORVALIN_CALENDAR_CALENDAR_H_
#define TORVALIN_CALENDAR_CALENDAR_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace torvalin {

using Day = std::chrono::sys_days;

// The day of |text| when it is exactly "yyyy-mm-dd" (ASCII digits, a real
// date of the years 0001 to 9999); nullopt otherwise.
std::optional<Day> ParseDateText(std::string_view text);

// The day of |text| read by |format|, whose fields are %d, %m (one or two
// digits), %Y (four) and %y (two, 2000 on); nullopt when it does not fit
// or is no real date.
std::optional<Day> ParseDateWithFormat(std::string_view text,
                                       std::string_view format);

// The day of |text| written as users and spreadsheets write it:
// yyyy-mm-dd or dd.mm.yyyy, by ParseDateWithFormat.
std::optional<Day> ParseDayText(std::string_view text);

// "yyyy-mm-dd".
std::string DateText(Day day);

// The weekday's short English name: "Mon" to "Sun".
std::string_view WeekdayName(Day day);

// The day |days| days before |day| (after it, when negative). Throws
// EDateError when it would lie before 1 January of the year 1 or after 31
// December of the year 9999.
Day DaysBefore(Day day, long long days);

// The same date a year after |day|; March 1 for February 29.
Day YearOn(Day day);

// The same date a year before |day|; February 28 for February 29.
Day YearBefore(Day day);

// The day |months| months after |day| (before, when negative), on the same
// day of the month or on the month's last day where it has fewer days.
Day MonthsOn(Day day, int months);

// The first day of a billing year; never February 29.
using BillingStart = std::chrono::month_day;
inline constexpr BillingStart kDefaultBillingStart =
    std::chrono::January / std::chrono::day(1);

// The billing start of "MM-DD" ("09-01"); nullopt for another text, for a
// day the month never has and for "02-29", which most years lack.
std::optional<BillingStart> ParseBillingStart(std::string_view text);

// "MM-DD".
std::string BillingStartText(BillingStart start);

// A bill period runs from the billing start to the day before it a year
// later.
enum class PeriodKind { kDay, kWeek, kMonth, kYear, kBill };

// How the report cuts the days into periods.
struct PeriodScheme {
  // Implicit: a kind alone cuts billing years from January 1.
  constexpr PeriodScheme(PeriodKind kind = PeriodKind::kMonth,
                         BillingStart billing_start = kDefaultBillingStart)
      : kind(kind), billing_start(billing_start) {}

  PeriodKind kind;
  BillingStart billing_start;  // of kBill
};

// The first day of the period that holds |day|; weeks begin on Monday.
Day PeriodStart(Day day, PeriodScheme scheme);

// The last day of the period that holds |day|.
Day PeriodLast(Day day, PeriodScheme scheme);

// A number of the period that holds |day|: consecutive periods have
// consecutive numbers, so two differ by the periods between them.
long long PeriodNumber(Day day, PeriodScheme scheme);

// The name of the period that holds |day|: "2024-03-05", "2024-W09" (the
// ISO week, whose year is that of its Thursday), "2024-03", "2024", and
// for a billing year its first day, "2024-09-01".
std::string PeriodName(Day day, PeriodScheme scheme);

// The first day of the period to compare the one beginning on |start|
// with: the same day, month or billing year a year before (February 28
// for February 29), the ISO week of the same number in the ISO year
// before; nullopt for a week 53 whose year before has none.
std::optional<Day> PreviousPeriodStart(Day start, PeriodScheme scheme);

// "day", "week", "month", "year", "bill", and back; nullopt for another
// word.
std::string_view PeriodKindName(PeriodKind kind);
std::optional<PeriodKind> ParsePeriodKind(std::string_view name);

}  // namespace torvalin

#endif  // TORVALIN_CALENDAR_CALENDAR_H_
