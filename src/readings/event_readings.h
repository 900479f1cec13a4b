// The readings as the events file says they are: ignored readings left
// out, corrected ones put right, a new meter's first reading put in. The
// report and every other view of the readings take them through here.
#ifndef TORVALIN_READINGS_EVENT_READINGS_H_
#define TORVALIN_READINGS_EVENT_READINGS_H_

#include <string>
#include <vector>

#include "readings/events.h"
#include "readings/readings.h"

namespace torvalin {

struct EventReadings {
  std::vector<Reading> readings;  // in day order
  // "2024-03-04: no reading to ignore" (or "to keep") for an ignore or keep
  // on a day without a reading, which is most likely a mistyped date.
  std::vector<std::string> notes;
};

// |readings| (in day order, each day once, as ReadingsCollector gives
// them) under |events|:
// - ignore: the day's reading is left out, so its step is spread over the
//   gap around it as any gap is;
// - keep: the day's reading stays (CountedReadings leaves it in), and a
//   keep of a day without one gets a note as an ignore does;
// - correct: the day's reading is the event's value, whether or not the
//   file has one for that day;
// - meter-change: the event's value is the new meter's first reading, a
//   reading with Reading::new_meter on the day before, so that the day's
//   use counts from it and the drop is no fall. With the old meter's final
//   reading (Event::old_value) and a reading before the change, that
//   reading is its Reading::old_meter_final, so that the old meter's rise
//   up to it counts too; one below the reading before is no final reading
//   of that meter: it is left out, with the note "2024-03-04: the old
//   meter's final reading is below its reading before".
EventReadings ApplyEvents(const std::vector<Reading>& readings,
                          const EventList& events);

}  // namespace torvalin

#endif  // TORVALIN_READINGS_EVENT_READINGS_H_
