/*
 * Merges readings and events in one pass over both, each in day order. Readings before an event's
 * day are copied, the event then decides what becomes of its own day's reading, and the readings
 * after the last event follow unchanged. Events that do not fit the readings leave a note instead
 * of failing.
 */
#include "readings/event_readings.h"

namespace torvalin {

EventReadings ApplyEvents(const std::vector<Reading>& readings,
                          const EventList& events) {
  EventReadings result;
  if (events.empty()) {
    result.readings = readings;
    return result;
  }
  result.readings.reserve(readings.size() + events.events().size());
  auto reading = readings.begin();
  for (const Event& event : events.events()) {
    while (reading != readings.end() && reading->day < event.day) {
      result.readings.push_back(*reading++);
    }
    const bool has_reading =
        reading != readings.end() && reading->day == event.day;
    switch (event.kind) {
      case EventKind::kIgnore:
        if (!has_reading) {
          result.notes.push_back(DateText(event.day) +
                                 ": no reading to ignore");
        }
        break;
      case EventKind::kKeep:
        // The reading counts as it is; CountedReadings reads the event.
        if (has_reading) {
          result.readings.push_back(*reading);
        } else {
          result.notes.push_back(DateText(event.day) + ": no reading to keep");
        }
        break;
      case EventKind::kCorrect:
        result.readings.push_back({event.day, event.value.value_or(0), false});
        break;
      case EventKind::kMeterChange: {
        // After the old meter's last reading, which is in by now even
        // when it shares the day.
        Reading first{event.day - std::chrono::days(1), event.value.value_or(0),
                      true};
        if (event.old_value && !result.readings.empty()) {
          // back() is the last reading that counts, with ignore and correct events already
          // applied.
          if (*event.old_value >= result.readings.back().value) {
            first.old_meter_final = event.old_value;
          } else {
            result.notes.push_back(
                DateText(event.day) +
                ": the old meter's final reading is below its reading before");
          }
        }
        // For a change on 10 March with a reading on 9 March, two entries now share 9 March: the
        // old meter's last reading, then this one. The order tells the meters apart.
        result.readings.push_back(first);
        if (has_reading) result.readings.push_back(*reading);
        break;
      }
    }
    // The day's reading is used up whatever the event did with it; otherwise the next round would
    // copy an ignored or corrected reading after all.
    if (has_reading) ++reading;
  }
  result.readings.insert(result.readings.end(), reading, readings.end());
  return result;
}

}  // namespace torvalin
