// The events file's bytes with one row added or one row taken out, as the
// dashboard's page marks a reading: every other byte stays as it was.
#ifndef TORVALIN_READINGS_EVENT_ROWS_H_
#define TORVALIN_READINGS_EVENT_ROWS_H_

#include <optional>
#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "readings/events.h"

namespace torvalin {

// The Note of the rows the page adds: the rows it may take out again.
inline constexpr std::string_view kPageEventNote = "from the page";

// The header of an events file the page creates.
inline constexpr std::string_view kNewEventsHeader = "Date;Event;Value;Note";

// The events of |bytes| as LoadEvents reads a file of them, its lines ended
// by LF or CR LF; messages name the file as |file|. Throws DatedFileError.
EventList ReadEventBytes(std::string_view bytes, const std::string& file);

// |bytes| (an events file's; empty for a file not there yet, which gets
// kNewEventsHeader) with a row for |event| after its last line, its cells
// in the columns of the file's header (a Note without a column is left
// out), ended as the file's first line is; a last line without its line
// end gets one first. Throws DatedFileError when the file with the row is
// no good events file: the day has an event already, the header lacks a
// column the row needs, or the file was none before.
std::string WithEventRow(std::string_view bytes, const Event& event,
                         const std::string& file);

// |bytes| without the line of the event on |day|, line end and all, when
// that event's Note is kPageEventNote; nullopt when |day| has no such
// event. Throws DatedFileError when |bytes| are no good events file.
std::optional<std::string> WithoutPageEventRow(std::string_view bytes, Day day,
                                               const std::string& file);

}  // namespace torvalin

#endif  // TORVALIN_READINGS_EVENT_ROWS_H_
