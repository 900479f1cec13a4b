/*
 * Writes a day in English words from its calendar fields, independent of the locale; the longer
 * form adds the year to the shorter one.
 */
#include "dashboard/page_dates.h"

#include <string_view>

namespace torvalin {

namespace {

// In calendar order, as the month's number less one is the index: December, 12, reads entry 11.
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr",
                                        "May", "Jun", "Jul", "Aug",
                                        "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string DayMonthText(Day day) {
  const std::chrono::year_month_day date(day);
  return std::to_string(static_cast<unsigned>(date.day())) + " " +
         std::string(kMonths[static_cast<unsigned>(date.month()) - 1]);
}

std::string DayMonthYearText(Day day) {
  const std::chrono::year_month_day date(day);
  return DayMonthText(day) + " " +
         std::to_string(static_cast<int>(date.year()));
}

}  // namespace torvalin
