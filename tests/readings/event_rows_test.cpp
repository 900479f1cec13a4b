// The events file's bytes with a row the page adds, and without one it
// added: every other byte as it was.
#include "readings/event_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "table/dated_file.h"

namespace torvalin {
namespace {

// The day is fixed at 2026-03-04, so the refusal of a second event on a day is set up by a row of
// that date in the case's |before|. The note comes out as "from the page" in files with a Note
// column.
Event PageEvent(EventKind kind, std::optional<double> value = std::nullopt) {
  Event event;
  event.day = *ParseDateText("2026-03-04");
  event.kind = kind;
  event.value = value;
  event.note = std::string(kPageEventNote);
  return event;
}

TEST(EventRowsTest, ARowGoesAfterTheLastLineInTheHeadersColumns) {
  struct Case {
    const char* name;
    std::string before;
    Event event;
    std::string after;
  };
  // The row takes its line end from the file: after CR LF lines it ends in CR LF, and a last line
  // without an end gets one first, or the two rows would run together. A file without a Note
  // column loses the note, and an unset value leaves an empty cell, as in "2026-03-04;keep;". The
  // byte-order mark is a literal of its own because the E of "Event" is a hex digit and would be
  // read as part of the \xBF escape.
  const Case cases[] = {
      {"no file yet", "", PageEvent(EventKind::kIgnore),
       "Date;Event;Value;Note\n2026-03-04;ignore;;from the page\n"},
      {"CR LF, the last line without its end",
       "Date;Event;Value;Note\r\n2026-01-01;ignore;;camera",
       PageEvent(EventKind::kCorrect, 1241.5),
       "Date;Event;Value;Note\r\n2026-01-01;ignore;;camera\r\n"
       "2026-03-04;correct;1241.5;from the page\r\n"},
      {"another order, a byte-order mark and a note line",
       "\xEF\xBB\xBF"
       "Event;Date;Note;Value\nmoved house\n",
       PageEvent(EventKind::kCorrect, 7),
       "\xEF\xBB\xBF"
       "Event;Date;Note;Value\nmoved house\ncorrect;2026-03-04;from the "
       "page;7\n"},
      {"no Note column", "Date;Event;Value\n2026-01-01;meter-change;0\n",
       PageEvent(EventKind::kKeep),
       "Date;Event;Value\n2026-01-01;meter-change;0\n2026-03-04;keep;\n"},
      {"a header alone without its end", "Date;Event",
       PageEvent(EventKind::kIgnore), "Date;Event\n2026-03-04;ignore\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is there for messages only; the text itself is passed in and the new text returned.
    EXPECT_EQ(WithEventRow(c.before, c.event, "Events.csv"), c.after);
  }
}

TEST(EventRowsTest, ARowThatWouldSpoilTheFileIsRefused) {
  struct Case {
    const char* name;
    std::string before;
    Event event;
    std::string message;
  };
  const Case cases[] = {
      {"the day has an event", "Date;Event;Value;Note\n2026-03-04;keep;;\n",
       PageEvent(EventKind::kIgnore),
       "Events.csv:3:1: 2026-03-04 is the Date of line 2 too"},
      {"no column for the value", "Date;Event;Note\n",
       PageEvent(EventKind::kCorrect, 5),
       "Events.csv:2:2: correct needs a Value"},
      {"no events file before", "Date;Value\n2026-01-01;5\n",
       PageEvent(EventKind::kIgnore), "Events.csv:1: no column Event"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      WithEventRow(c.before, c.event, "Events.csv");
      // ADD_FAILURE records the failure without throwing, so the handler below sees only what
      // WithEventRow throws.
      ADD_FAILURE() << "no refusal";
    } catch (const DatedFileError& failure) {
      EXPECT_EQ(std::string(failure.what()), c.message);
    }
  }
}

TEST(EventRowsTest, OnlyTheRowThePageAddedIsTakenOut) {
  // The last row has no line end, so taking it out must leave the CR LF of the note line before
  // it, while taking out the row of 2026-03-04 must remove its own CR LF as well.
  const std::string file =
      "Date;Event;Value;Note\r\n"
      "2026-01-01;ignore;;camera\r\n"
      "2026-03-04;correct;1241.5;from the page\r\n"
      "a note line\r\n"
      "2026-03-05;ignore;;from the page";
  struct Case {
    const char* day;
    std::optional<std::string> after;  // nullopt: nothing to take out
  };
  const Case cases[] = {
      {"2026-03-04",
       "Date;Event;Value;Note\r\n2026-01-01;ignore;;camera\r\n"
       "a note line\r\n2026-03-05;ignore;;from the page"},
      {"2026-03-05",
       "Date;Event;Value;Note\r\n2026-01-01;ignore;;camera\r\n"
       "2026-03-04;correct;1241.5;from the page\r\na note line\r\n"},
      {"2026-01-01", std::nullopt},  // the user's own row
      {"2026-03-06", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    // Both sides are optionals, so nullopt, nothing taken out, differs from a text that is merely
    // unchanged.
    EXPECT_EQ(WithoutPageEventRow(file, *ParseDateText(c.day), "Events.csv"),
              c.after);
  }
}

}  // namespace
}  // namespace torvalin
