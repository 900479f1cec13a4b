/*
 * Turns the lines of an events file into a checked list of events. The header fixes which field
 * each column holds, and each row is then read cell by cell against that map, with faults reported
 * by column. Rows are gathered in file order; Finish checks them for shared days and hands them to
 * EventList, which sorts them. The header must therefore be read before any row, and Finish comes
 * last.
 */
#include "readings/events.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/ascii.h"

namespace torvalin {

namespace {

// One table for both directions, so a name that is written can also be read back.
constexpr std::pair<std::string_view, EventKind> kKindNames[] = {
    {"meter-change", EventKind::kMeterChange},
    {"ignore", EventKind::kIgnore},
    {"correct", EventKind::kCorrect},
    {"keep", EventKind::kKeep},
};

bool EarlierDay(const Event& a, const Event& b) { return a.day < b.day; }

}  // namespace

std::string_view EventKindName(EventKind kind) {
  for (const auto& [name, known] : kKindNames) {
    if (known == kind) return name;
  }
  return "";
}

std::optional<EventKind> ParseEventKind(std::string_view name) {
  for (const auto& [known_name, kind] : kKindNames) {
    if (EqualsIgnoringAsciiCase(name, known_name)) return kind;
  }
  return std::nullopt;
}

EventList::EventList(std::vector<Event> events) : events_(std::move(events)) {
  // Sorting first puts events of one day side by side, which is what adjacent_find needs to see
  // them.
  std::stable_sort(events_.begin(), events_.end(), EarlierDay);
  const auto same_day = [](const Event& a, const Event& b) {
    return a.day == b.day;
  };
  if (std::adjacent_find(events_.begin(), events_.end(), same_day) !=
      events_.end()) {
    throw std::invalid_argument("two events on one day");
  }
}

EventsReader::EventsReader(std::string file)
    : DatedFileReader(std::move(file)) {}

void EventsReader::ReadHeader(std::string_view line) {
  static constexpr ColumnName kNames[] = {
      {"Date", kDate},         {"Event", kEvent}, {"Value", kValue},
      {"OldValue", kOldValue}, {"Note", kNote},
  };
  column_fields_ = ReadColumnNames(line, kNames);
  for (size_t i = 0; i < column_fields_.size(); ++i) {
    const int field = column_fields_[i];
    if (field == kUnnamedColumn) continue;
    // column_of_ holds 0 both for the first column and for a field the header lacks; named_ tells
    // the two apart.
    named_[field] = true;
    column_of_[field] = i;
  }
  if (!named_[kDate]) Fail(0, "no column Date");
  if (!named_[kEvent]) Fail(0, "no column Event");
}

void EventsReader::ReadRow(std::string_view line) {
  const std::vector<std::string_view> cells = SplitCells(line);
  const size_t date_column = column_of_[kDate];
  // A line too short to reach the Date column cannot be a row and is skipped like a note.
  if (date_column >= cells.size()) return;
  const std::string_view date_text = TrimBlanks(cells[date_column]);
  const std::optional<Day> day = ReadDayCell(date_text, date_column);
  if (!day) return;  // a note
  // A note is free text: as the last column it may hold semicolons.
  const bool note_takes_the_rest =
      named_[kNote] && column_of_[kNote] + 1 == column_fields_.size();
  Event event;
  event.day = *day;
  event.line = this->line();
  // Stays empty until the Event cell is read, so a row that ends before that column can be told
  // from one with a real kind.
  std::optional<EventKind> kind;
  // The cells left to right, so the first fault on the line is named.
  for (size_t i = 0; i < cells.size(); ++i) {
    // Messages count columns from 1, column_of_ and the cells from 0.
    const int column = static_cast<int>(i) + 1;
    const std::string_view text = TrimBlanks(cells[i]);
    const int field =
        i < column_fields_.size() ? column_fields_[i] : kUnnamedColumn;
    if (field == kNote && note_takes_the_rest) {
      // The cell is a view into |line|, so the distance between the pointers is where the note
      // starts. With Note as the fourth and last column, "2024-03-04;ignore;;a; b" splits into
      // five cells but gives the note "a; b". Leaving the loop keeps " b" from being refused as a
      // cell without a column name.
      const size_t start = static_cast<size_t>(cells[i].data() - line.data());
      event.note = std::string(TrimBlanks(line.substr(start)));
      break;
    }
    switch (field) {
      case kUnnamedColumn:
        // Empty cells past the last name are accepted, so a row may end in spare semicolons.
        if (!text.empty()) {
          Fail(column,
               "'" + ShownText(text) + "' is in a column without a name");
        }
        break;
      case kEvent:
        if (text.empty())
          Fail(column, std::string(date_text) + " has no event");
        kind = ParseEventKind(text);
        if (!kind) {
          Fail(column,
               "'" + ShownText(text) +
                   "' is no event (meter-change, ignore, correct or keep)");
        }
        break;
      case kValue:
        // An empty cell means no value; whether the event may go without one is decided after the
        // loop, when the kind is known whatever the column order.
        if (text.empty()) break;
        event.value = ReadNumberCell(text, column, kMeterReadingBounds);
        break;
      case kOldValue:
        if (text.empty()) break;
        event.old_value = ReadNumberCell(text, column, kMeterReadingBounds);
        break;
      case kNote:
        event.note = std::string(text);
        break;
      default:  // the date
        break;
    }
  }
  const int event_column = static_cast<int>(column_of_[kEvent]) + 1;
  // Reached when the row ends before the Event column, as "2024-03-04" does under "Date;Event"; an
  // empty Event cell has failed above. Fail must not return, since kind is read next.
  if (!kind) Fail(event_column, std::string(date_text) + " has no event");
  event.kind = *kind;
  // A file without a Value column has no place to point at, so a missing value is reported at the
  // event instead.
  const int value_column =
      named_[kValue] ? static_cast<int>(column_of_[kValue]) + 1 : event_column;
  // Ignore and keep say what to do with the file's reading: no Value.
  const bool takes_value =
      event.kind != EventKind::kIgnore && event.kind != EventKind::kKeep;
  if (!takes_value && event.value) {
    Fail(value_column,
         std::string(EventKindName(event.kind)) + " takes no Value");
  }
  if (takes_value && !event.value) {
    Fail(value_column,
         std::string(EventKindName(event.kind)) + " needs a Value");
  }
  // old_value is set only from a named OldValue column, so column_of_ is valid here.
  if (event.kind != EventKind::kMeterChange && event.old_value) {
    Fail(static_cast<int>(column_of_[kOldValue]) + 1,
         std::string(EventKindName(event.kind)) + " takes no OldValue");
  }
  events_.push_back(std::move(event));
}

EventList EventsReader::Finish() {
  RequireHeader("Date");
  std::vector<DatedLine> dated;
  dated.reserve(events_.size());
  // The file's line numbers go along, as sorting the events by day loses their order in the file.
  for (const Event& event : events_) dated.push_back({event.day, event.line});
  RefuseTwoRowsOfOneDay(std::move(dated), "Date", column_of_[kDate]);
  // The check above has to come first: for a shared day the constructor throws a plain
  // std::invalid_argument that names no line. The exchange leaves the reader without events.
  return EventList(std::exchange(events_, {}));
}

EventList LoadEvents(const std::string& path) {
  EventsReader events(path);
  ReadDatedFile(path, events);
  return events.Finish();
}

}  // namespace torvalin
