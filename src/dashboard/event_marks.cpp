/*
 * Turns a form's texts into an event, and rewrites the events file with one row added or taken
 * out. ParseMark touches no file and takes no lock. The two writers share one pattern: take the
 * lock, read the whole file, build the new bytes in memory, then replace the file.
 */
#include "dashboard/event_marks.h"

#include "collection/collection_run.h"
#include "platform/failure_text.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "readings/event_rows.h"
#include "table/bounded_number.h"
#include "table/dated_file.h"
#include "table/text_file_reader.h"

namespace torvalin {

namespace {

// The events file's bytes; empty when it is not there yet.
std::string EventsFileBytes(const std::string& path) {
  if (!FileExists(path)) return {};
  return ReadWholeUserFile(path, kUserFileRules);
}

}  // namespace

std::variant<Event, QueryRefusal> ParseMark(const MarkTexts& texts) {
  const std::string action = texts.action.value_or("");
  const std::optional<EventKind> kind = ParseEventKind(action);
  // ParseEventKind also knows a meter change, but a mark cannot ask for one, so it is refused like
  // an unknown word.
  if (!kind || *kind == EventKind::kMeterChange) {
    return QueryRefusal{400, "Unknown action: '" + ShownText(action) + "'"};
  }
  const std::string day_text = texts.day.value_or("");
  const std::optional<Day> day = ParseDateText(day_text);
  if (!day) {
    return QueryRefusal{400, "Not a date: '" + ShownText(day_text) + "'"};
  }
  Event event;
  event.day = *day;
  event.kind = *kind;
  event.note = std::string(kPageEventNote);
  const std::string value_text = texts.value.value_or("");
  if (*kind != EventKind::kCorrect) {
    // Blanks alone count as no value: "keep" with " " passes, "keep" with "12" is refused.
    if (!TrimBlanks(value_text).empty()) {
      return QueryRefusal{
          400, std::string(EventKindName(*kind)) + " takes no value"};
    }
    return event;
  }
  const BoundedNumber value =
      ParseBoundedNumber(TrimBlanks(value_text), kMeterReadingBounds);
  if (!value.value) {
    return QueryRefusal{400, "Not a reading: '" + ShownText(value_text) + "'"};
  }
  event.value = value.value;
  return event;
}

void AddEventRow(const MarkFiles& files, const Event& event) {
  // Held from the read to the replace, so that a row added in between by another holder of this
  // lock is not overwritten.
  const FileLock lock(LockFilePath(files.csv_file), nullptr);
  const std::string bytes = EventsFileBytes(files.events_file);
  WriteFileReplacing(files.events_file,
                     WithEventRow(bytes, event, files.events_file));
}

bool RemovePageEventRow(const MarkFiles& files, Day day) {
  const FileLock lock(LockFilePath(files.csv_file), nullptr);
  const std::string bytes = EventsFileBytes(files.events_file);
  // A missing file and an empty one both end here, before any write.
  if (bytes.empty()) return false;
  const std::optional<std::string> without =
      WithoutPageEventRow(bytes, day, files.events_file);
  if (!without) return false;
  WriteFileReplacing(files.events_file, *without);
  return true;
}

}  // namespace torvalin
