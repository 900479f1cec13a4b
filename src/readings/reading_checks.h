// The checks a front end makes on the CSV file after a collection run:
// whether a new reading looks like a misread, and whether the device has
// given no good value for too long; and the readings the figures leave out
// as misread until they are confirmed. Pure functions over the readings.
#ifndef TORVALIN_READINGS_READING_CHECKS_H_
#define TORVALIN_READINGS_READING_CHECKS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "readings/events.h"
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

// A reading the figures do not count (yet).
struct LeftOutReading {
  enum class Why {
    kTooHigh,  // the newest reading, too high for the usual day
    kSpike,    // too high, and above the next reading, which is on course
  };
  Why why = Why::kTooHigh;
  Reading reading;
  Misread misread;  // what CheckReadingOn found
  Reading after;    // kSpike: the reading after it
};

struct CountedReadings {
  std::vector<Reading> readings;         // in day order, without left_out
  std::vector<LeftOutReading> left_out;  // in day order
};

// |readings| (in day order, under the events: as ApplyEvents gives them)
// less those a misread most likely made, so that one wrong digit does not
// make every figure wrong:
// - a spike: a reading that CheckReadingOn, against the counted readings
//   before it, finds too high, and that is higher than the one after it,
//   where the one after it is at or above the counted one before it (the
//   meter came back to its course);
// - the newest reading when CheckReadingOn, against the counted readings
//   before it, finds it too high: it counts once a later reading is at or
//   above it (and so it is the newest no more).
// A drop below the reading before stays: a new meter, or a low misread,
// is the user's to tell. A reading on a day that |events| keep or correct
// always counts, and so does a new meter's first reading.
CountedReadings CountReadings(const std::vector<Reading>& readings,
                              const EventList& events);

// The report's note on |left_out|, with |decimal_separator| in its
// numbers: "1241110 on 2026-03-04 left out: 30 × the usual day; it counts
// once a later reading confirms it", or for a spike "5000 on 2026-02-01
// left out: higher than 410 on 2026-02-02 after it, where the meter came
// back to its course".
std::string LeftOutNote(const LeftOutReading& left_out,
                        std::string_view decimal_separator);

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
