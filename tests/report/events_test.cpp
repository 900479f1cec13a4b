/*
 * Checks how LoadEvents turns a semicolon-separated file into an EventList sorted by day, and
 * which files it refuses. Texts that should load go through the fixture's Write, which puts them
 * in one and the same file, so a text has to be loaded before the next is written. Texts that
 * should fail are listed as BadFile rows: the text, the message from the colon on, then the line
 * and the column it names. The last two tests need no such file and call EventList and the names
 * of EventKind directly.
 */
#include "report/events.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "report/dated_file_fixture.h"

namespace torvalin::report {
namespace {

class EventsFileTest : public DatedFileTest {};

struct ExpectedEvent {
  const char* day;
  EventKind kind;
  std::optional<double> value;
  std::string note;
  int line;
};

TEST_F(EventsFileTest, ReadsEventsInDayOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<ExpectedEvent> expected;
  };
  const Case cases[] = {
      {"the three events, a note line and a blank one",
       "Date;Event;Value;Note\r\n"
       "2024-03-10;correct;1234,5;typed from the display\r\n"
       "moved house in March\r\n"
       "\r\n"
       "2024-03-01;meter-change;0;new meter\r\n"
       "2024-03-05;ignore;;camera misread\r\n",
       {{"2024-03-01", EventKind::kMeterChange, 0, "new meter", 5},
        {"2024-03-05", EventKind::kIgnore, std::nullopt, "camera misread", 6},
        {"2024-03-10", EventKind::kCorrect, 1234.5, "typed from the display",
         2}}},
      {"columns in any order and case, without Value and Note",
       "\xEF\xBB\xBF"
       "event;DATE\n IGNORE ;2024-03-05\n",
       {{"2024-03-05", EventKind::kIgnore, std::nullopt, "", 2}}},
      {"a last Note keeps its semicolons",
       "Date;Event;Value;Note\n2024-03-05;correct;12.5;read; then read again\n",
       {{"2024-03-05", EventKind::kCorrect, 12.5, "read; then read again", 2}}},
      {"a Note before the last column ends at its semicolon",
       "Date;Note;Event\n2024-03-05;misread;ignore\n",
       {{"2024-03-05", EventKind::kIgnore, std::nullopt, "misread", 2}}},
      {"a header alone", "Date;Event;Value;Note\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EventList events = LoadEvents(Write(c.text));
    // Stops the test on a wrong count, since the loop below indexes the loaded events by the
    // expected size.
    ASSERT_EQ(events.events().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const Event& event = events.events()[i];
      const ExpectedEvent& e = c.expected[i];
      EXPECT_EQ(event.day, D(e.day));
      EXPECT_EQ(event.kind, e.kind);
      // Compares optionals, so a Value of 0 differs from none: the meter change must hold 0, the
      // ignore row nothing.
      EXPECT_EQ(event.value, e.value);
      EXPECT_EQ(event.note, e.note);
      EXPECT_EQ(event.line, e.line);
    }
  }
}

TEST_F(EventsFileTest, ABadRowNamesLineAndColumn) {
  const BadFile cases[] = {
      {"Date;Event;Value\n2024-03-01;swap;1\n",
       ":2:2: 'swap' is no event (meter-change, ignore or correct)", 2, 2},
      {"Date;Event;Value\n2024-03-01;;1\n", ":2:2: 2024-03-01 has no event", 2,
       2},
      {"Date;Value;Event\n2024-03-01;1\n", ":2:3: 2024-03-01 has no event", 2,
       3},
      {"Date;Event;Value\n2024-03-01;meter-change;\n",
       ":2:3: meter-change needs a Value", 2, 3},
      {"Date;Event\n2024-03-01;correct\n", ":2:2: correct needs a Value", 2, 2},
      {"Date;Event;Value\n2024-03-01;ignore;5\n", ":2:3: ignore takes no Value",
       2, 3},
      {"Date;Event;Value\n2024-03-01;correct;5x\n",
       ":2:3: '5x' is not a number", 2, 3},
      {"Date;Event;Value\n2024-03-01;correct;-5\n", ":2:3: '-5' is negative", 2,
       3},
      {"Date;Event;Value\n2024-02-30;ignore;\n",
       ":2:1: '2024-02-30' is not a date", 2, 1},
      {"Date;Event\n2024-03-01;ignore;x\n",
       ":2:3: 'x' is in a column without a name", 2, 3},
      {"Date;Event;Comment\n", ":1:3: unknown column 'Comment'", 1, 3},
      {"Date;Event;event\n", ":1:3: column Event named twice", 1, 3},
      {"Event;Value\n", ":1: no column Date", 1, 0},
      {"Date;Value\n", ":1: no column Event", 1, 0},
      {"", ":1: no column Date", 1, 0},
      {"Date;Event\n2024-03-01;ignore\nnote\n2024-03-01;IGNORE\n",
       ":4:1: 2024-03-01 is the Date of line 2 too", 4, 1},
  };
  ExpectBadFiles(cases, [](const std::string& path) { LoadEvents(path); });
}

// An event's Value is a reading: 0 to 10^12, as the CSV file's.
TEST_F(EventsFileTest, AValueNoMeterReadsNamesItsPlace) {
  // 1e309 does not fit in a double, yet it must be reported as beyond the bound and not as no
  // number; with a minus sign it is negative.
  const BadFile cases[] = {
      {"Date;Event;Value\n2024-03-01;correct;1e308\n",
       ":2:3: '1e308' is more than 1000000000000", 2, 3},
      {"Date;Value;Event\n2024-03-01;1e309;meter-change\n",
       ":2:2: '1e309' is more than 1000000000000", 2, 2},
      {"Date;Event;Value\n2024-03-01;correct;-1e309\n",
       ":2:3: '-1e309' is negative", 2, 3},
  };
  ExpectBadFiles(cases, [](const std::string& path) { LoadEvents(path); });
}

TEST_F(EventsFileTest, ADateThatLooksLikeADateAndIsNoneNamesItsPlace) {
  // A row whose Date cell merely resembles a date must fail. Skipped as a note, it would lose its
  // event silently.
  const BadFile cases[] = {
      {"Date;Event\n01.09.2024;ignore\n", ":2:1: '01.09.2024' is not a date", 2,
       1},
      {"Date;Event\n2024-09-01 00:00;ignore\n",
       ":2:1: '2024-09-01 00:00' is not a date", 2, 1},
      {"Event;Date\nignore;99999-01-01\n", ":2:2: '99999-01-01' is not a date",
       2, 2},
  };
  ExpectBadFiles(cases, [](const std::string& path) { LoadEvents(path); });

  // Words alone stay a note.
  const EventList events = LoadEvents(
      Write("Date;Event\nread on the 1st of May;ignore\n2024-03-01;ignore\n"));
  // Only the second row counts. The first has a valid Event, but its Date cell is plain words.
  ASSERT_EQ(events.events().size(), 1u);
}

TEST_F(EventsFileTest, AByteOrderMarkAtALinesStartIsNothing) {
  // The literals are split after the mark because a hex escape takes in all hex digits that
  // follow, and both the D of Date and the 2 of 2024 are such digits.
  const EventList events =
      LoadEvents(Write("\xEF\xBB\xBF"
                       "Date;Event;Value\n2024-03-01;ignore;\n"
                       "\xEF\xBB\xBF"
                       "2024-03-05;correct;105\n"));
  ASSERT_EQ(events.events().size(), 2u);
  EXPECT_EQ(events.events()[1].value, 105);
  // The mark before the second row neither hides its date nor adds a line.
  EXPECT_EQ(events.events()[1].line, 3);
}

TEST_F(EventsFileTest, AMissingFileFailsAsTheCsvFileDoes) {
  ExpectAMissingFileFails([](const std::string& path) { LoadEvents(path); });
}

TEST(EventListTest, RefusesTwoEventsOnOneDay) {
  // The day alone makes the clash: second is a copy whose kind is then set. The constructor checks
  // this itself, so a list built without a file keeps one event a day too.
  Event first;
  first.day = D("2024-03-01");
  Event second = first;
  second.kind = EventKind::kCorrect;
  EXPECT_THROW(EventList({first, second}), std::invalid_argument);
}

TEST(EventKindTest, NamesAndParsesEachKind) {
  for (const EventKind kind :
       {EventKind::kMeterChange, EventKind::kIgnore, EventKind::kCorrect}) {
    // A kind's name must parse back to the same kind, or a name shown to the user could not be
    // typed into the file.
    EXPECT_EQ(ParseEventKind(EventKindName(kind)), kind);
  }
  EXPECT_EQ(ParseEventKind("Meter-Change"), EventKind::kMeterChange);
  // Case does not matter, but the hyphen does.
  EXPECT_EQ(ParseEventKind("meterchange"), std::nullopt);
}

}  // namespace
}  // namespace torvalin::report
