// The checks a front end makes on the CSV file after a collection run:
// whether a new reading looks like a misread, and whether the device has
// given no good value for too long. Pure functions over the readings.
#ifndef TORVALIN_READINGS_READING_CHECKS_H_
#define TORVALIN_READINGS_READING_CHECKS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "readings/readings.h"
#include "table/csv_table.h"

namespace torvalin {

// How many measured days before a reading make its usual day.
inline constexpr int kUsualDayWindow = 30;

// A reading that does not follow from the one before it.
struct Misread {
  enum class Kind {
    kLower,    // below the reading before: a misread or a new meter
    kTooHigh,  // it rose more than IsTooHigh allows over the usual day
  };
  Kind kind = Kind::kLower;
  Reading before;  // the reading before it
  // For kTooHigh: its rise per day since |before| and the median daily use
  // of the measured days before it.
  double daily_rise = 0;
  double usual_day = 0;
};

// The readings of |table|'s lines, as ReadingsCollector gives them (day
// order, a day's last line, a 0 being no reading).
std::vector<Reading> TableReadings(const CsvTable& table);

// The check of the reading on |day| in |readings| (as TableReadings gives
// them, or ApplyEvents), against the readings before it alone:
// - the reading before is the last one on an earlier day, however far
//   back (a day of 0 has none);
// - a measured day has a reading and one on the day before it that is not
//   higher, and is no new meter's first reading; its use is the
//   difference. Its usual day is the median use of
//   the last kUsualDayWindow measured days before it, however far back;
// - over a gap its rise is spread evenly over the days since the reading
//   before, as the report spreads it.
// nullopt when |day| has no reading, none comes before it, or it fits.
// With no measured day before it, only a fall is found.
std::optional<Misread> CheckReadingOn(const std::vector<Reading>& readings,
                                      Day day);

// What the day line of a collected value adds for |misread|, with
// |decimal_separator| in its numbers:
// "check: 30 × the usual day; mark it with an 'ignore' or 'correct' event".
std::string MisreadNote(const Misread& misread,
                        std::string_view decimal_separator);

// The last line of a run or an import that added such values:
// "2 new values to check: 2026-03-04, 2026-03-09".
std::string DaysToCheckText(const std::vector<std::string>& days);

// The newest good reading is more than the allowed number of days old.
struct StaleValues {
  std::optional<Day> newest;  // nullopt: no good reading at all
  long long days = 0;         // how old it is; 0 when there is none
};

// Whether the newest reading of |readings| (in day order) on or before
// |today| lies more than |stale_after| days before it. Readings dated
// after |today| are no device's and do not count.
std::optional<StaleValues> CheckStale(const std::vector<Reading>& readings,
                                      Day today, long long stale_after);

// "no good value since 2026-03-01 (5 days)", or "no good value yet".
std::string StaleMessage(const StaleValues& stale);

}  // namespace torvalin

#endif  // TORVALIN_READINGS_READING_CHECKS_H_
