/*
 * Turns days into text and back, moves them by days, months or years, and cuts them into days, ISO
 * weeks, months, years or billing years. The parsers give nullopt for text that does not fit or
 * names no real date. The period functions switch on the scheme's kind and share the same helpers
 * for week and billing starts, so a period's first day, last day, number and name agree on its
 * borders. No state is kept between calls.
 */
#include "calendar/calendar.h"

#include <cstdio>
#include <utility>

#include "platform/errors.h"

namespace torvalin {

namespace {

using std::chrono::days;
using std::chrono::year_month_day;

// |text| as a number when it is all ASCII digits; -1 otherwise.
int Digits(std::string_view text) {
  // The callers pass at most four characters, so the value cannot overflow. An empty text would
  // give 0, not -1.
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
  // c_encoding counts from Sunday as 0; adding 6 modulo 7 turns it into the days since Monday:
  // Monday 1 gives 0, Sunday 0 gives 6.
  return day - days((weekday.c_encoding() + 6) % 7);
}

// The ISO year and week number of |day|.
std::pair<int, int> IsoWeek(Day day) {
  // The ISO week belongs to the year of its Thursday, and its number counts
  // the Thursdays of that year up to it.
  const Day thursday = WeekStart(day) + days(3);
  const int year = Year(thursday);
  const Day first = Day(std::chrono::year(year) / std::chrono::January / 1);
  // Monday 2024-12-30 has its Thursday on 2025-01-02, one day after January 1: 1 / 7 + 1 gives
  // week 1 of 2025.
  return {year, static_cast<int>((thursday - first).count() / 7 + 1)};
}

// Monday of ISO week 1 of |year|: the week that holds January 4.
Day IsoYearStart(int year) {
  return WeekStart(Day(std::chrono::year(year) / std::chrono::January / 4));
}

// The latest billing start on or before |day|: with 09-01, 2024-03-05 gives 2023-09-01, while
// 2024-09-01 gives itself.
Day BillStart(Day day, BillingStart start) {
  const std::chrono::year year = Date(day).year();
  const Day this_year = Day(year / start);
  return this_year <= day ? this_year
                          : Day((year - std::chrono::years(1)) / start);
}

// Reads |min_digits| to |max_digits| ASCII digits of |text| at |pos|,
// advancing it.
std::optional<int> TakeNumber(std::string_view text, std::size_t& pos,
                              std::size_t min_digits, std::size_t max_digits) {
  std::size_t end = pos;
  int number = 0;
  // Stops after |max_digits| even when more digits follow; they are left for the rest of the
  // format to match.
  while (end < text.size() && end - pos < max_digits && text[end] >= '0' &&
         text[end] <= '9') {
    number = number * 10 + (text[end] - '0');
    ++end;
  }
  if (end - pos < min_digits) return std::nullopt;
  pos = end;
  return number;
}

}  // namespace

std::optional<Day> ParseDateText(std::string_view text) {
  // The length is checked first, so the indexing and the substr calls stay in range.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  const int year = Digits(text.substr(0, 4));
  const int month = Digits(text.substr(5, 2));
  const int day = Digits(text.substr(8, 2));
  // Digits' -1 has to be refused before the casts to unsigned. A month or day of 0 passes here and
  // fails date.ok() below.
  if (year < 1 || month < 0 || day < 0) return std::nullopt;
  const year_month_day date{std::chrono::year(year),
                            std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return Day(date);
}

// Walks format and text in step: a character other than % must match exactly, and % with its
// letter reads a number. If a field appears twice, the later value counts.
std::optional<Day> ParseDateWithFormat(std::string_view text,
                                       std::string_view format) {
  // -1 marks a field not read, so a format that lacks the day, month or year fails the check after
  // the loop.
  int year = -1, month = -1, day = -1;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      if (pos >= text.size() || text[pos] != format[i]) return std::nullopt;
      ++pos;
      continue;
    }
    std::optional<int> number;
    // A % at the end of the format, or one before an unknown letter, matches no case; |number|
    // stays empty and the parse fails.
    switch (++i < format.size() ? format[i] : '\0') {
      case 'd':
        number = TakeNumber(text, pos, 1, 2);
        day = number.value_or(-1);
        break;
      case 'm':
        number = TakeNumber(text, pos, 1, 2);
        month = number.value_or(-1);
        break;
      case 'Y':
        number = TakeNumber(text, pos, 4, 4);
        year = number.value_or(-1);
        break;
      case 'y':
        number = TakeNumber(text, pos, 2, 2);
        // 24 gives 2024 and 99 gives 2099; no two-digit year falls in the 1900s.
        year = number ? 2000 + *number : -1;
        break;
    }
    if (!number) return std::nullopt;
  }
  // The calendar's years are 0001 to 9999.
  if (pos != text.size() || year < 1 || month < 1 || day < 1) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{
      std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
      std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return Day(date);
}

std::optional<Day> ParseDayText(std::string_view text) {
  // The separators differ, so no text fits both formats. Unlike ParseDateText, this takes single
  // digits: 2024-3-5 is 2024-03-05.
  const std::optional<Day> day = ParseDateWithFormat(text, "%Y-%m-%d");
  return day ? day : ParseDateWithFormat(text, "%d.%m.%Y");
}

Day DaysBefore(Day day, long long days) {
  const Day first = Day(std::chrono::year(1) / std::chrono::January / 1);
  const Day last = Day(std::chrono::year(9999) / std::chrono::December / 31);
  // Compared before subtracting, so no count can overflow.
  if (days > (day - first).count()) {
    throw EDateError(
        "The day count reaches back before 1 January of the year 1");
  }
  // A negative count moves forward. From 9999-12-30 one day is left, so -1 passes and -2 throws.
  if (days < -(last - day).count()) {
    throw EDateError("The day count reaches past 31 December of the year 9999");
  }
  // Qualified because the parameter hides the type of the same name.
  return day - std::chrono::days(days);
}

std::string DateText(Day day) {
  const year_month_day date = Date(day);
  char text[16];
  std::snprintf(
      text, sizeof(text), "%04d-%02u-%02u", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::string_view WeekdayName(Day day) {
  static constexpr std::string_view kNames[] = {"Sun", "Mon", "Tue", "Wed",
                                                "Thu", "Fri", "Sat"};
  // c_encoding runs from 0 for Sunday to 6 for Saturday, which the order of the names must follow.
  return kNames[std::chrono::weekday(day).c_encoding()];
}

Day YearOn(Day day) {
  const year_month_day date = Date(day);
  // February 29 of a common year is taken as the day after February 28.
  return Day((date.year() + std::chrono::years(1)) / date.month() / date.day());
}

Day YearBefore(Day day) {
  const year_month_day date = Date(day);
  const year_month_day before{date.year() - std::chrono::years(1), date.month(),
                              date.day()};
  // February 29 does not exist in the year before, so 2024-02-29 falls through to the last day of
  // February, 2023-02-28.
  if (before.ok()) return Day(before);
  return Day(before.year() / before.month() / std::chrono::last);
}

Day MonthsOn(Day day, int months) {
  const year_month_day date = Date(day);
  // The sum carries into the year: 2024-11 and 3 months give 2025-02.
  const std::chrono::year_month month =
      date.year() / date.month() + std::chrono::months(months);
  const year_month_day on{month.year(), month.month(), date.day()};
  // 2024-01-31 and one month would be February 31, so the last day is taken instead, 2024-02-29.
  if (on.ok()) return Day(on);
  return Day(month / std::chrono::last);
}

std::optional<BillingStart> ParseBillingStart(std::string_view text) {
  if (text.size() != 5 || text[2] != '-') return std::nullopt;
  const int month = Digits(text.substr(0, 2));
  const int day = Digits(text.substr(3, 2));
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const BillingStart start{std::chrono::month(static_cast<unsigned>(month)),
                           std::chrono::day(static_cast<unsigned>(day))};
  // ok() refuses 04-31 but accepts February 29, since some years have it; hence the separate test.
  if (!start.ok() || start == std::chrono::February / 29) return std::nullopt;
  return start;
}

std::string BillingStartText(BillingStart start) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02u-%02u",
                static_cast<unsigned>(start.month()),
                static_cast<unsigned>(start.day()));
  return text;
}

Day PeriodStart(Day day, PeriodScheme scheme) {
  const year_month_day date = Date(day);
  switch (scheme.kind) {
    case PeriodKind::kDay:
      return day;
    case PeriodKind::kWeek:
      return WeekStart(day);
    case PeriodKind::kMonth:
      return Day(date.year() / date.month() / 1);
    case PeriodKind::kYear:
      return Day(date.year() / std::chrono::January / 1);
    case PeriodKind::kBill:
      return BillStart(day, scheme.billing_start);
  }
  // Reached only by a value outside the enumeration, which is treated as a single day.
  return day;
}

Day PeriodLast(Day day, PeriodScheme scheme) {
  const year_month_day date = Date(day);
  switch (scheme.kind) {
    case PeriodKind::kDay:
      return day;
    case PeriodKind::kWeek:
      return WeekStart(day) + days(6);
    case PeriodKind::kMonth:
      return Day(date.year() / date.month() / std::chrono::last);
    case PeriodKind::kYear:
      return Day(date.year() / std::chrono::December / 31);
    case PeriodKind::kBill:
      // The day before the next billing start: the period from 2023-09-01 ends on 2024-08-31.
      return YearOn(BillStart(day, scheme.billing_start)) - days(1);
  }
  return day;
}

// Numbers can be compared only under the same kind and billing start, as each kind counts from its
// own origin.
long long PeriodNumber(Day day, PeriodScheme scheme) {
  const year_month_day date = Date(day);
  switch (scheme.kind) {
    case PeriodKind::kDay:
      return day.time_since_epoch().count();
    case PeriodKind::kWeek:
      // Every Monday lies a multiple of 7 days from 1969-12-29.
      return (WeekStart(day).time_since_epoch().count() + 3) / 7;
    case PeriodKind::kMonth:
      // January counts as 0 within its year, so the count runs on across the new year: 2023-12 is
      // 24287 and 2024-01 is 24288.
      return static_cast<long long>(static_cast<int>(date.year())) * 12 +
             static_cast<unsigned>(date.month()) - 1;
    case PeriodKind::kYear:
      return static_cast<int>(date.year());
    case PeriodKind::kBill:
      // One billing year begins in each calendar year, so the year of its start serves as the
      // number.
      return Year(BillStart(day, scheme.billing_start));
  }
  return day.time_since_epoch().count();
}

std::string PeriodName(Day day, PeriodScheme scheme) {
  switch (scheme.kind) {
    case PeriodKind::kDay:
      return DateText(day);
    case PeriodKind::kWeek: {
      // The ISO year can differ from the calendar year: 2024-12-30 is named 2025-W01.
      const auto [year, week] = IsoWeek(day);
      char text[16];
      std::snprintf(text, sizeof(text), "%04d-W%02d", year % 10000, week);
      return text;
    }
    case PeriodKind::kMonth:
      // Cuts "yyyy-mm-dd" after the month, which relies on DateText writing a four-digit year.
      return DateText(day).substr(0, 7);
    case PeriodKind::kYear:
      return DateText(day).substr(0, 4);
    case PeriodKind::kBill:
      return DateText(BillStart(day, scheme.billing_start));
  }
  return DateText(day);
}

std::optional<Day> PreviousPeriodStart(Day start, PeriodScheme scheme) {
  // |start| may be any day of the period; it is moved to the first day here.
  const Day first = PeriodStart(start, scheme);
  switch (scheme.kind) {
    case PeriodKind::kWeek: {
      const auto [year, week] = IsoWeek(first);
      // Week 9 starts 56 days after the Monday of week 1: for 2024-W09 that is 2023-01-02 and 56
      // days, 2023-02-27.
      const Day before = IsoYearStart(year - 1) + days(7 * (week - 1));
      // Week 53 of a year before that has 52 would be week 1 of this one.
      if (IsoWeek(before).first != year - 1) return std::nullopt;
      return before;
    }
    case PeriodKind::kDay:
    case PeriodKind::kMonth:
    case PeriodKind::kYear:
    case PeriodKind::kBill:
      // The first day of a month, year or billing year recurs on the same date, so a year back is
      // again a first day. Single days can share a result: 2024-02-28 and 2024-02-29 both give
      // 2023-02-28.
      return YearBefore(first);
  }
  return std::nullopt;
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
    case PeriodKind::kBill:
      return "bill";
  }
  return "";
}

std::optional<PeriodKind> ParsePeriodKind(std::string_view name) {
  // Compares with PeriodKindName, so the words are written once. A new kind needs an entry in this
  // list as well as a case there, or its word is not recognised.
  for (PeriodKind kind :
       {PeriodKind::kDay, PeriodKind::kWeek, PeriodKind::kMonth,
        PeriodKind::kYear, PeriodKind::kBill}) {
    if (name == PeriodKindName(kind)) return kind;
  }
  return std::nullopt;
}

}  // namespace torvalin
