// Calendar days of the report: the date text "yyyy-mm-dd", and the day,
// ISO week, month and year a day belongs to.
#ifndef TORVALIN_REPORT_CALENDAR_H_
#define TORVALIN_REPORT_CALENDAR_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace torvalin::report {

using Day = std::chrono::sys_days;

// The day of |text| when it is exactly "yyyy-mm-dd" (ASCII digits, a real
// date of the years 0001 to 9999); nullopt otherwise.
std::optional<Day> ParseDateText(std::string_view text);

// "yyyy-mm-dd".
std::string DateText(Day day);

// The same date a year after |day|; March 1 for February 29.
Day YearOn(Day day);

enum class PeriodKind { kDay, kWeek, kMonth, kYear };

// The first day of the period of |kind| that holds |day|; weeks begin on
// Monday.
Day PeriodStart(Day day, PeriodKind kind);

// The last day of the period of |kind| that holds |day|.
Day PeriodLast(Day day, PeriodKind kind);

// A number of the period of |kind| that holds |day|: consecutive periods
// have consecutive numbers, so two differ by the periods between them.
long long PeriodNumber(Day day, PeriodKind kind);

// The name of the period of |kind| that holds |day|: "2024-03-05",
// "2024-W09" (the ISO week, whose year is that of its Thursday),
// "2024-03", "2024".
std::string PeriodName(Day day, PeriodKind kind);

// "day", "week", "month", "year", and back; nullopt for another word.
std::string_view PeriodKindName(PeriodKind kind);
std::optional<PeriodKind> ParsePeriodKind(std::string_view name);

}  // namespace torvalin::report

#endif  // TORVALIN_REPORT_CALENDAR_H_
