/*
 * Checks how the text of an events file becomes a list of events, and which files are refused. The
 * file tests write each case's text to a file and pass its path to LoadEvents, then either compare
 * the events one by one or expect an error with its message, line and column. The last two tests
 * need no file: one builds an EventList directly to see that it guards its own rule of one event a
 * day, the other turns event kinds into names and back.
 */
#include "readings/events.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/dated_file_fixture.h"

namespace torvalin {
namespace {

class EventsFileTest : public DatedFileTest {};

// What one row should give. The optional old_value comes last with a default, so that rows without
// an old meter's final reading can leave it out.
struct ExpectedEvent {
  const char* day;
  EventKind kind;
  std::optional<double> value;
  std::string note;
  int line;
  std::optional<double> old_value = std::nullopt;
};

TEST_F(EventsFileTest, ReadsEventsInDayOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<ExpectedEvent> expected;
  };
  // Numbers may have a decimal comma or point, and an event's name may have spaces around it and
  // any case. A Note in the last column takes the rest of the line, semicolons included; anywhere
  // else the next semicolon ends it. An empty OldValue cell gives nullopt, not 0.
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
      {"a meter change with the old meter's final reading",
       "Date;Event;Value;OldValue;Note\n"
       "2024-03-01;meter-change;0,5;4210,75;swapped at noon\n"
       "2024-03-05;meter-change;3;;\n",
       {{"2024-03-01", EventKind::kMeterChange, 0.5, "swapped at noon", 2,
         4210.75},
        {"2024-03-05", EventKind::kMeterChange, 3, "", 3}}},
      {"a keep, in any case",
       "Date;Event;Value;Note\n2024-03-05;Keep;;the meter did run fast\n",
       {{"2024-03-05", EventKind::kKeep, std::nullopt, "the meter did run fast",
         2}}},
      {"a header alone", "Date;Event;Value;Note\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EventList events = LoadEvents(Write(c.text));
    // The sizes must agree before the loop below indexes both lists. A failed ASSERT leaves the
    // whole test, so the cases after it are not run.
    ASSERT_EQ(events.events().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const Event& event = events.events()[i];
      const ExpectedEvent& e = c.expected[i];
      EXPECT_EQ(event.day, D(e.day));
      EXPECT_EQ(event.kind, e.kind);
      // Exact comparison works here because the fractions used, such as 1234.5 and 4210.75, have
      // exact binary forms.
      EXPECT_EQ(event.value, e.value);
      EXPECT_EQ(event.note, e.note);
      EXPECT_EQ(event.line, e.line);
      EXPECT_EQ(event.old_value, e.old_value);
    }
  }
}

TEST_F(EventsFileTest, ABadRowNamesLineAndColumn) {
  const BadFile cases[] = {
      {"Date;Event;Value\n2024-03-01;swap;1\n",
       ":2:2: 'swap' is no event (meter-change, ignore, correct or keep)", 2,
       2},
      {"Date;Event;Value\n2024-03-01;;1\n", ":2:2: 2024-03-01 has no event", 2,
       2},
      {"Date;Value;Event\n2024-03-01;1\n", ":2:3: 2024-03-01 has no event", 2,
       3},
      {"Date;Event;Value\n2024-03-01;meter-change;\n",
       ":2:3: meter-change needs a Value", 2, 3},
      {"Date;Event\n2024-03-01;correct\n", ":2:2: correct needs a Value", 2, 2},
      {"Date;Event;Value\n2024-03-01;ignore;5\n", ":2:3: ignore takes no Value",
       2, 3},
      {"Date;Event;Value\n2024-03-01;keep;5\n", ":2:3: keep takes no Value", 2,
       3},
      {"Date;Event\n2024-03-01;ignore;x\n",
       ":2:3: 'x' is in a column without a name", 2, 3},
      {"Date;Event;Value;OldValue\n2024-03-01;correct;5;7\n",
       ":2:4: correct takes no OldValue", 2, 4},
      {"Date;Event;OldValue\n2024-03-01;ignore;7\n",
       ":2:3: ignore takes no OldValue", 2, 3},
      {"Date;Event;Value;OldValue\n2024-03-01;meter-change;0;many\n",
       ":2:4: 'many' is not a number", 2, 4},
      {"Date;Event;Value;OldValue\n2024-03-01;meter-change;0;1e13\n",
       ":2:4: '1e13' is more than 1000000000000", 2, 4},
      {"Event;Value\n", ":1: no column Date", 1, 0},
      {"Date;Value\n", ":1: no column Event", 1, 0},
  };
  ExpectBadFiles(cases, [](const std::string& path) { LoadEvents(path); });
}

// An event's Value is a reading: 0 to 10^12, as the CSV file's.
TEST_F(EventsFileTest, AValueNoMeterReadsNamesItsPlace) {
  // 1e308 fits in a double and is refused for its size alone. 1e309 is past the largest double,
  // yet must get the same message, and for -1e309 the sign decides, not the overflow.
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

TEST(EventListTest, RefusesTwoEventsOnOneDay) {
  Event first;
  first.day = D("2024-03-01");
  // A copy keeps the day, and the day alone makes the two clash; their notes and values play no
  // part.
  Event second = first;
  second.kind = EventKind::kCorrect;
  EXPECT_THROW(EventList({first, second}), std::invalid_argument);
}

TEST(EventKindTest, NamesAndParsesEachKind) {
  // The kinds are written out by hand, so a new kind is covered only once it is added here.
  for (const EventKind kind : {EventKind::kMeterChange, EventKind::kIgnore,
                               EventKind::kCorrect, EventKind::kKeep}) {
    EXPECT_EQ(ParseEventKind(EventKindName(kind)), kind);
  }
  EXPECT_EQ(ParseEventKind("Meter-Change"), EventKind::kMeterChange);
  // Case is ignored, but the hyphen is part of the name.
  EXPECT_EQ(ParseEventKind("meterchange"), std::nullopt);
}

}  // namespace
}  // namespace torvalin
