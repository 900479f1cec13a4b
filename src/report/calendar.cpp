/*
 * Turns the text yyyy-mm-dd into a day and back, and finds the day, ISO week, month or year that
 * holds a day. Days are kept as day counts, so shifts and differences are plain arithmetic, and
 * they are split into year, month and day only where a calendar field is needed. Every week case
 * goes through WeekStart, so a week's start, last day, number and name agree on Monday as its
 * first day.
 */
#include "report/calendar.h"

#include <cstdio>

namespace torvalin::report {

namespace {

using std::chrono::days;
using std::chrono::year_month_day;

// |text| as a number when it is all ASCII digits; -1 otherwise.
int Digits(std::string_view text) {
  // There is no overflow check: ParseDateText passes at most four characters, so the value stays
  // within 9999.
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

year_month_day Date(Day day) { return year_month_day(day); }

int Year(Day day) { return static_cast<int>(Date(day).year()); }

// Monday of the week that holds |day|.
Day WeekStart(Day day) {
  const std::chrono::weekday weekday(day);
  // c_encoding counts from Sunday as 0, so adding 6 modulo 7 gives the days since Monday: Monday
  // (1) goes back 0 days, Wednesday (3) goes back 2, Sunday (0) goes back 6.
  return day - days((weekday.c_encoding() + 6) % 7);
}

}  // namespace

std::optional<Day> ParseDateText(std::string_view text) {
  // The size is tested first, so the indexing and the cuts below stay inside the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  const int year = Digits(text.substr(0, 4));
  const int month = Digits(text.substr(5, 2));
  const int day = Digits(text.substr(8, 2));
  // A -1 from Digits has to stop here, before the casts to unsigned. A month or day of 00 passes
  // and is refused by ok() below.
  if (year < 1 || month < 0 || day < 0) return std::nullopt;
  const year_month_day date{std::chrono::year(year),
                            std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // Without this test 2023-02-29 would convert to 2023-03-01 instead of being refused.
  if (!date.ok()) return std::nullopt;
  return Day(date);
}

std::string DateText(Day day) {
  const year_month_day date = Date(day);
  char text[16];
  std::snprintf(
      text, sizeof(text), "%04d-%02u-%02u", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// Raising the year field keeps month and day, where adding 365 days would not: 2023-03-01 gives
// 2024-03-01, 366 days later.
Day YearOn(Day day) {
  const year_month_day date = Date(day);
  // February 29 of a common year is taken as the day after February 28.
  return Day((date.year() + std::chrono::years(1)) / date.month() / date.day());
}

Day PeriodStart(Day day, PeriodKind kind) {
  const year_month_day date = Date(day);
  switch (kind) {
    case PeriodKind::kDay:
      return day;
    case PeriodKind::kWeek:
      return WeekStart(day);
    case PeriodKind::kMonth:
      return Day(date.year() / date.month() / 1);
    case PeriodKind::kYear:
      return Day(date.year() / std::chrono::January / 1);
  }
  return day;
}

Day PeriodLast(Day day, PeriodKind kind) {
  const year_month_day date = Date(day);
  switch (kind) {
    case PeriodKind::kDay:
      return day;
    case PeriodKind::kWeek:
      return WeekStart(day) + days(6);
    case PeriodKind::kMonth:
      return Day(date.year() / date.month() / std::chrono::last);
    case PeriodKind::kYear:
      return Day(date.year() / std::chrono::December / 31);
  }
  return day;
}

long long PeriodNumber(Day day, PeriodKind kind) {
  const year_month_day date = Date(day);
  switch (kind) {
    case PeriodKind::kDay:
      return day.time_since_epoch().count();
    // 1970-01-01 is day 0 and a Thursday, so its Monday counts -3 and gets number 0, and
    // 1970-01-05 counts 4 and gets 1. The division leaves no remainder, so earlier weeks are not
    // rounded toward zero.
    case PeriodKind::kWeek:
      // Every Monday lies a multiple of 7 days from 1969-12-29.
      return (WeekStart(day).time_since_epoch().count() + 3) / 7;
    case PeriodKind::kMonth:
      // Months are counted from 0 within the year, so the number runs on over New Year: 2023-12
      // gives 24287 and 2024-01 gives 24288.
      return static_cast<long long>(static_cast<int>(date.year())) * 12 +
             static_cast<unsigned>(date.month()) - 1;
    case PeriodKind::kYear:
      return static_cast<int>(date.year());
  }
  return day.time_since_epoch().count();
}

std::string PeriodName(Day day, PeriodKind kind) {
  char text[16];
  switch (kind) {
    case PeriodKind::kDay:
      return DateText(day);
    case PeriodKind::kWeek: {
      // The ISO week belongs to the year of its Thursday, and its number
      // counts the Thursdays of that year up to it.
      const Day thursday = WeekStart(day) + days(3);
      const int year = Year(thursday);
      const Day first = Day(std::chrono::year(year) / std::chrono::January / 1);
      // For 2021-01-01 the Thursday is 2020-12-31, 365 days after 2020-01-01; 365 / 7 + 1 is 53,
      // so the name is 2020-W53.
      const int week = static_cast<int>((thursday - first).count() / 7 + 1);
      std::snprintf(text, sizeof(text), "%04d-W%02d", year % 10000, week);
      return text;
    }
    case PeriodKind::kMonth:
      return DateText(day).substr(0, 7);
    case PeriodKind::kYear:
      return DateText(day).substr(0, 4);
  }
  return DateText(day);
}

std::string_view PeriodKindName(PeriodKind kind) {
  switch (kind) {
    case PeriodKind::kDay:
      return "day";
    case PeriodKind::kWeek:
      return "week";
    case PeriodKind::kMonth:
      return "month";
    case PeriodKind::kYear:
      return "year";
  }
  return "";
}

// The match is exact, case included. A new kind must be added to this list as well as to
// PeriodKindName, or its name will not be read back.
std::optional<PeriodKind> ParsePeriodKind(std::string_view name) {
  for (PeriodKind kind : {PeriodKind::kDay, PeriodKind::kWeek,
                          PeriodKind::kMonth, PeriodKind::kYear}) {
    if (name == PeriodKindName(kind)) return kind;
  }
  return std::nullopt;
}

}  // namespace torvalin::report
