// Dates as the page's sentences write them, short and in words: "16 Dec"
// for a day of the period at hand, "31 Aug 2027" for one that needs its
// year. Tables, links and the JSON keep "yyyy-mm-dd".
#ifndef TORVALIN_DASHBOARD_PAGE_DATES_H_
#define TORVALIN_DASHBOARD_PAGE_DATES_H_

#include <string>

#include "calendar/calendar.h"

namespace torvalin {

// "16 Dec": the day of the month without a leading zero and the month's
// English abbreviation.
std::string DayMonthText(Day day);

// "31 Aug 2027".
std::string DayMonthYearText(Day day);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_PAGE_DATES_H_
