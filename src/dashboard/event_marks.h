// What the page's mark of a reading does to the events file: an `ignore`,
// `correct` or `keep` row added, or a row the page added taken out again,
// under the lock that runs on the CSV file take, every other byte kept.
// The form's texts are read by a pure function first.
#ifndef TORVALIN_DASHBOARD_EVENT_MARKS_H_
#define TORVALIN_DASHBOARD_EVENT_MARKS_H_

#include <optional>
#include <string>
#include <variant>

#include "calendar/calendar.h"
#include "dashboard/report_query.h"
#include "readings/events.h"

namespace torvalin {

// The form's fields as the request has them; nullopt for one not there.
struct MarkTexts {
  std::optional<std::string> action;  // "ignore", "correct" or "keep"
  std::optional<std::string> day;     // yyyy-mm-dd
  std::optional<std::string> value;   // the true reading, for "correct"
};

// The event |texts| ask for, with kPageEventNote as its Note, or the
// refusal (400) of the first field that does not fit: an action that is
// none of the three, a day that is no date, a value that is no reading
// (from 0 to 10^12, with "," or "."), given to "correct" alone.
std::variant<Event, QueryRefusal> ParseMark(const MarkTexts& texts);

// The files a mark writes: the events file, and the CSV file whose runs'
// lock it takes while it reads and writes the events file.
struct MarkFiles {
  std::string events_file;
  std::string csv_file;
};

// Adds |event|'s row to the events file (creating it with its header when
// it is not there). Throws DatedFileError when the file is no good events
// file or the day has an event already, EInOutError when it cannot be
// read, and as WriteFileReplacing does.
void AddEventRow(const MarkFiles& files, const Event& event);

// Takes out the row the page added for |day|; false when there is none.
// Throws as AddEventRow does.
bool RemovePageEventRow(const MarkFiles& files, Day day);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_EVENT_MARKS_H_
