// The events file (Events.csv): one dated row per thing that happened to
// the meter or its readings, "Date;Event;Value;OldValue;Note": a new meter
// (and the old one's final reading), a reading to leave out, a reading's
// true value.
#ifndef TORVALIN_READINGS_EVENTS_H_
#define TORVALIN_READINGS_EVENTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "table/dated_file.h"

namespace torvalin {

enum class EventKind {
  kMeterChange,  // a new meter from the day on; its first reading given
  kIgnore,       // the day's reading is wrong: as if there were none
  kCorrect,      // the day's true reading given, in place of the file's
  kKeep,         // the day's reading is right, though it looks misread
};

// "meter-change", "ignore", "correct", "keep".
std::string_view EventKindName(EventKind kind);

// One of those names in any case; nullopt for another word.
std::optional<EventKind> ParseEventKind(std::string_view name);

struct Event {
  Day day{};
  EventKind kind = EventKind::kIgnore;
  // The new meter's first reading, or the true reading; none for kIgnore.
  std::optional<double> value = std::nullopt;
  std::string note;
  int line = 0;  // of the file, from 1; 0 for an event not from a file
  // For kMeterChange: the old meter's final reading, taken at the change,
  // when it was read; none for the other kinds.
  std::optional<double> old_value = std::nullopt;
};

// The events in day order, one a day.
class EventList {
 public:
  EventList() = default;
  // Sorts |events|; throws std::invalid_argument when two share a day (the
  // file reader reports those itself, naming both lines).
  explicit EventList(std::vector<Event> events);

  const std::vector<Event>& events() const { return events_; }
  bool empty() const { return events_.empty(); }

 private:
  std::vector<Event> events_;
};

// Reads an events file line by line: the first line names the columns
// (in any order, case-insensitive: Date, Event, Value, OldValue, Note;
// Date and Event required), the others are rows when their Date cell holds a
// date and are skipped like notes otherwise. The Note, when it is the last
// column, keeps the semicolons of the rest of its line. Throws
// DatedFileError naming |file| for a bad header, a Date that looks like a
// date and is none ("2024-02-30", "01.09.2024"), an event that is none, a
// meter-change or correct without a Value, an ignore with one, an OldValue
// on another event than meter-change, a bad Value or OldValue or one
// outside a meter's 0 to 10^12, or a cell in a column without a
// name; Finish throws it for two events on one day.
class EventsReader : public DatedFileReader {
 public:
  explicit EventsReader(std::string file);

  EventList Finish();

 private:
  enum Field { kDate, kEvent, kValue, kOldValue, kNote, kFieldCount };

  void ReadHeader(std::string_view line) override;
  void ReadRow(std::string_view line) override;

  size_t column_of_[kFieldCount] = {};  // of each Field, from 0, where named
  bool named_[kFieldCount] = {};
  std::vector<int> column_fields_;  // the Field of each column, or unnamed
  std::vector<Event> events_;
};

// The events of the file at |path|, read with the text-file line reader as
// the CSV file is (a Ctrl-Z is an ordinary byte); messages name the file
// as |path|. Throws EInOutError when the file cannot be read and
// DatedFileError when it is no good events file.
EventList LoadEvents(const std::string& path);

}  // namespace torvalin

#endif  // TORVALIN_READINGS_EVENTS_H_
