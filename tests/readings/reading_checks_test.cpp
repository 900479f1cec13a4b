#include "readings/reading_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "readings/event_readings.h"
#include "table/csv_table.h"

namespace torvalin {
namespace {

using std::chrono::days;

const Day kStart = *ParseDateText("2026-01-01");

// The table of rows "date;value", the first on kStart, one a day.
CsvTable DailyRows(const std::vector<std::string>& values) {
  CsvTable table;
  table.AppendLine("Date;Value");
  Day day = kStart;
  for (const std::string& value : values) {
    table.AppendLine(DateText(day) + ";" + value);
    day += days(1);
  }
  return table;
}

// |count| values from |first| on, rising by |step| a day.
std::vector<std::string> Rising(double first, double step, int count) {
  std::vector<std::string> values;
  for (int i = 0; i < count; ++i) {
    values.push_back(std::to_string(first + step * i));
  }
  return values;
}

std::vector<std::string> Joined(std::vector<std::string> a,
                                const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ReadingChecksTest, FindsAFallAndARiseBeyondTheUsualDay) {
  // 31 readings from 100 to 400: the usual day is 10, day 32 is checked.
  const std::vector<std::string> month = Rising(100, 10, 31);
  const Day day32 = kStart + days(31);
  struct Case {
    const char* name;
    std::vector<std::string> values;
    Day checked;
    std::string note;  // empty: none
  };
  const Case cases[] = {
      {"a spike", Joined(month, {"11111"}), day32,
       "check: 1071 \u00D7 the usual day; mark it with an 'ignore' or "
       "'correct' event"},
      {"a drop", Joined(month, {"395.5"}), day32,
       "check: lower than 400.00 on 2026-01-31; mark it with a "
       "'meter-change', 'ignore' or 'correct' event"},
      {"a usual day", Joined(month, {"410"}), day32, ""},
      {"exactly 10 times the usual day", Joined(month, {"500"}), day32, ""},
      {"just over", Joined(month, {"500.01"}), day32,
       "check: 10 \u00D7 the usual day; mark it with an 'ignore' or "
       "'correct' event"},
      {"the first reading", {"11111"}, kStart, ""},
      {"a first reading after a 0", {"0", "11111"}, kStart + days(1), ""},
      {"only a fall without measured days",
       {"100", "", "90"},
       kStart + days(2),
       "check: lower than 100.00 on 2026-01-01; mark it with a "
       "'meter-change', 'ignore' or 'correct' event"},
      {"no measured day: no rise is too high",
       {"100", "", "9000"},
       kStart + days(2),
       ""},
      // The usual day of fewer than 30 measured days is theirs: 1 and 3.
      {"two measured days",
       {"100", "101", "104", "125"},
       kStart + days(3),
       "check: 11 \u00D7 the usual day; mark it with an 'ignore' or "
       "'correct' event"},
      {"two measured days, 10 times",
       {"100", "101", "104", "124"},
       kStart + days(3),
       ""},
      // Over 5 days 450 is 90 a day: 9 times the usual day.
      {"a gap spreads the rise", Joined(month, {"", "", "", "", "850"}),
       kStart + days(35), ""},
      {"a gap spreads a spike", Joined(month, {"", "", "", "", "1000"}),
       kStart + days(35),
       "check: 12 \u00D7 the usual day; mark it with an 'ignore' or "
       "'correct' event"},
      // A 0 is no reading: 395 follows 390 of two days before.
      {"after a zero", Joined(Rising(100, 10, 30), {"0", "395"}), day32, ""},
      {"a zero itself", Joined(month, {"0"}), day32, ""},
      // A day of no use is a usual day too: the rise of 2 is too high.
      {"the usual day uses none", Joined(Rising(100, 0, 31), {"102"}), day32,
       "check: a rise of 2.00 a day where the usual day uses none; mark it "
       "with an 'ignore' or 'correct' event"},
      {"a rise of 1 is never too high", Joined(Rising(100, 0, 31), {"101"}),
       day32, ""},
      // The last 30 measured days count, not the 60 before them at 100 a day:
      // a rise of 50 is 50 times the usual 1.
      {"only the last 30 measured days",
       Joined(Joined(Rising(100, 100, 61), Rising(6100, 1, 31)), {"6180"}),
       kStart + days(92),
       "check: 50 \u00D7 the usual day; mark it with an 'ignore' or "
       "'correct' event"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Reading> readings = TableReadings(DailyRows(c.values));
    const std::optional<Misread> misread = CheckReadingOn(readings, c.checked);
    if (c.note.empty()) {
      EXPECT_FALSE(misread) << MisreadNote(*misread, ".");
    } else {
      ASSERT_TRUE(misread);
      EXPECT_EQ(MisreadNote(*misread, "."), c.note);
    }
  }
}

TEST(ReadingChecksTest, LooksOnlyAtTheReadingsBeforeTheDay) {
  // A reading collected late, between two that are there: the one after it
  // does not count, and its note uses the locale's separator.
  CsvTable table = DailyRows(Rising(100, 10, 31));
  table.AppendLine("2026-02-05;200");
  table.AppendLine("2026-02-03;399,5");
  const std::vector<Reading> readings = TableReadings(table);
  const std::optional<Misread> misread =
      CheckReadingOn(readings, *ParseDateText("2026-02-03"));
  ASSERT_TRUE(misread);
  EXPECT_EQ(misread->kind, Misread::Kind::kLower);
  EXPECT_EQ(MisreadNote(*misread, ","),
            "check: lower than 400,00 on 2026-01-31; mark it with a "
            "'meter-change', 'ignore' or 'correct' event");
}

// A new meter's first reading (as a meter-change event puts it in) is no
// day of use: the old meter's usual 10 a day makes the new one's 200 a
// spike, which a step of 4890 into the new meter would hide.
TEST(ReadingChecksTest, ANewMetersFirstReadingIsNoUse) {
  const std::vector<Reading> readings = {
      {kStart, 100, false},
      {kStart + days(1), 110, false},
      {kStart + days(2), 5000, /*new_meter=*/true},
      {kStart + days(3), 5200, false},
  };
  const std::optional<Misread> misread =
      CheckReadingOn(readings, kStart + days(3));
  ASSERT_TRUE(misread);
  EXPECT_EQ(MisreadNote(*misread, "."),
            "check: 20 \u00D7 the usual day; mark it with an 'ignore' or "
            "'correct' event");
}

Event EventOn(const char* day, EventKind kind,
              std::optional<double> value = std::nullopt) {
  Event event;
  event.day = *ParseDateText(day);
  event.kind = kind;
  event.value = value;
  return event;
}

// A misread left out of the figures: the newest reading too high until a
// later one confirms it or an event keeps it, and a spike the meter came
// back from; a drop stays for the user to tell.
TEST(ReadingChecksTest, TheFiguresLeaveOutAMisreadUntilItIsConfirmed) {
  // 31 readings from 100 to 400 on 2026-01-01 to 2026-01-31: the usual day
  // is 10.
  const std::vector<std::string> month = Rising(100, 10, 31);
  const auto kKeep = EventKind::kKeep;
  struct Case {
    const char* name;
    std::vector<std::string> values;  // from 2026-01-01 on
    std::vector<Event> events;
    std::vector<std::string> notes;  // of the readings left out
  };
  const Case cases[] = {
      {"the newest too high",
       Joined(month, {"11111"}),
       {},
       {"11111 on 2026-02-01 left out: 1071 \u00D7 the usual day; it counts "
        "once a later reading confirms it"}},
      {"the newest too high over a gap",
       Joined(month, {"", "", "1000,5"}),
       {},
       {"1000,5 on 2026-02-03 left out: 20 \u00D7 the usual day; it counts "
        "once a later reading confirms it"}},
      {"confirmed by a later reading at it",
       Joined(month, {"11111", "11111"}),
       {},
       {}},
      {"confirmed by a later reading above it",
       Joined(month, {"11111", "11121"}),
       {},
       {}},
      {"kept", Joined(month, {"11111"}), {EventOn("2026-02-01", kKeep)}, {}},
      {"corrected to itself",
       Joined(month, {"11111"}),
       {EventOn("2026-02-01", EventKind::kCorrect, 11111)},
       {}},
      {"a keep of another day keeps nothing",
       Joined(month, {"11111"}),
       {EventOn("2026-01-31", kKeep)},
       {"11111 on 2026-02-01 left out: 1071 \u00D7 the usual day; it counts "
        "once a later reading confirms it"}},
      {"a spike",
       Joined(month, {"11111", "410"}),
       {},
       {"11111 on 2026-02-01 left out: higher than 410 on 2026-02-02 after "
        "it, where the meter came back to its course"}},
      {"a spike back to the reading before",
       Joined(month, {"4000,5", "400"}),
       {},
       {"4000,5 on 2026-02-01 left out: higher than 400 on 2026-02-02 after "
        "it, where the meter came back to its course"}},
      // Not too high: the reading after it is the drop, and stays.
      {"a small step back is no spike",
       Joined(month, {"400,5", "400"}),
       {},
       {}},
      {"a spike within the readings",
       Joined(month, {"5000", "410", "420", "430"}),
       {},
       {"5000 on 2026-02-01 left out: higher than 410 on 2026-02-02 after it, "
        "where the meter came back to its course"}},
      {"a spike then a newest too high",
       Joined(month, {"5000", "410", "9999"}),
       {},
       {"5000 on 2026-02-01 left out: higher than 410 on 2026-02-02 after it, "
        "where the meter came back to its course",
        "9999 on 2026-02-03 left out: 959 \u00D7 the usual day; it counts once "
        "a later reading confirms it"}},
      {"a kept spike stays",
       Joined(month, {"11111", "410"}),
       {EventOn("2026-02-01", kKeep)},
       {}},
      {"a drop stays", Joined(month, {"395"}), {}, {}},
      {"a drop below the reading before a high one stays",
       Joined(month, {"11111", "300"}),
       {},
       {}},
      {"a new meter's first reading stays",
       Joined(month, {"15", "25"}),
       {EventOn("2026-02-01", EventKind::kMeterChange, 5)},
       {}},
      {"a usual newest reading", Joined(month, {"410"}), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EventList events(c.events);
    const std::vector<Reading> under_events =
        ApplyEvents(TableReadings(DailyRows(c.values)), events).readings;
    const CountedReadings counted = CountReadings(under_events, events);
    std::vector<std::string> notes;
    for (const LeftOutReading& left_out : counted.left_out) {
      notes.push_back(LeftOutNote(left_out, ","));
      // Gone from the counted readings, and nothing else is.
      EXPECT_FALSE(std::ranges::any_of(counted.readings, [&](const Reading& r) {
        return r.day == left_out.reading.day;
      })) << notes.back();
    }
    EXPECT_EQ(notes, c.notes);
    EXPECT_EQ(counted.readings.size() + counted.left_out.size(),
              under_events.size());
  }
}

TEST(ReadingChecksTest, StaleWhenTheNewestGoodReadingIsOlderThanAllowed) {
  const Day today = *ParseDateText("2026-03-10");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    long long stale_after;
    std::string message;  // empty: not stale
  };
  const Case cases[] = {
      {"3 days old, 3 allowed", {"2026-03-06;5", "2026-03-07;6"}, 3, ""},
      {"3 days old, 2 allowed",
       {"2026-03-06;5", "2026-03-07;6"},
       2,
       "no good value since 2026-03-07 (3 days)"},
      {"yesterday", {"2026-03-09;6"}, 1, ""},
      {"a 0 is no good value",
       {"2026-03-06;5", "2026-03-09;0,00"},
       3,
       "no good value since 2026-03-06 (4 days)"},
      {"in file order, newest by date",
       {"2026-03-09;7", "2026-02-01;5"},
       1,
       ""},
      {"a date after today is no device's",
       {"2026-03-01;5", "2027-03-01;6"},
       3,
       "no good value since 2026-03-01 (9 days)"},
      {"no reading at all", {"Date;Value", "a note"}, 30, "no good value yet"},
      {"only zeros", {"2026-03-09;0"}, 30, "no good value yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CsvTable table;
    for (const std::string& line : c.lines) table.AppendLine(line);
    const std::optional<StaleValues> stale =
        CheckStale(TableReadings(table), today, c.stale_after);
    if (c.message.empty()) {
      EXPECT_FALSE(stale) << StaleMessage(*stale);
    } else {
      ASSERT_TRUE(stale);
      EXPECT_EQ(StaleMessage(*stale), c.message);
    }
  }
  EXPECT_EQ(StaleMessage({*ParseDateText("2026-03-09"), 1}),
            "no good value since 2026-03-09 (1 day)");
}

}  // namespace
}  // namespace torvalin
