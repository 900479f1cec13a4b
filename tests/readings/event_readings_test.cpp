// The readings under the events file, alone: what each kind of event does
// to the readings around its day, before any use is spread from them.
#include "readings/event_readings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/reading_lines.h"

namespace torvalin {
namespace {

using testing::D;

// "2024-03-02 110" or, for a new meter's first reading, "2024-03-02 5 new",
// and with the old meter's final reading "2024-03-02 5 new after 125".
std::vector<std::string> Texts(const std::vector<Reading>& readings) {
  std::vector<std::string> texts;
  for (const Reading& reading : readings) {
    std::string text = DateText(reading.day) + " ";
    // std::to_string writes a double with six decimals, so 110 comes out as "110.000000" and needs
    // the next two steps to read "110".
    text += std::to_string(reading.value);
    // The decimal point stops the erase, so only zeros behind it go: "100.000000" becomes "100."
    // and keeps its whole part. The point is then the last character and is dropped too, while
    // 12.5 would keep its point and fraction.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    if (reading.new_meter) text += " new";
    if (reading.old_meter_final) {
      // lround makes a whole number of the final reading, so a fraction would not show in the
      // text: 125.4 would read "after 125".
      text += " after " + std::to_string(std::lround(*reading.old_meter_final));
    }
    texts.push_back(text);
  }
  return texts;
}

Event Ignore(const char* day) {
  Event event;
  event.day = D(day);
  event.kind = EventKind::kIgnore;
  return event;
}
Event Correct(const char* day, double value) {
  Event event;
  event.day = D(day);
  event.kind = EventKind::kCorrect;
  event.value = value;
  return event;
}
// |day| is the new meter's first day and |value| its first reading. |old_value| is the old meter's
// final reading; nullopt stands for a change entered without one.
Event MeterChange(const char* day, double value,
                  std::optional<double> old_value = std::nullopt) {
  Event event;
  event.day = D(day);
  event.kind = EventKind::kMeterChange;
  event.value = value;
  event.old_value = old_value;
  return event;
}

TEST(EventReadingsTest, EachEventChangesTheReadingsOfItsDay) {
  // 100 on March 1, 110 on March 2, none on March 3, 130 on March 4.
  const std::vector<Reading> readings = {
      {D("2024-03-01"), 100}, {D("2024-03-02"), 110}, {D("2024-03-04"), 130}};
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> readings;
    // Compared in full and in order, so an empty list also checks that the events raised no note.
    std::vector<std::string> notes;
  };
  // A meter change on March 4 puts its 5 on March 3, the day before. One on March 3 puts it on
  // March 2, which then holds two readings, the old meter's 110 ahead of the new meter's 5. A
  // final reading is measured against the last one before it: 125 is above 110 and is kept, 105 is
  // below and is dropped with a note, though the 5 still goes in. With no reading before, the 50
  // is dropped without a note.
  const std::vector<Case> cases = {
      {"no event leaves the readings as they are",
       {},
       {"2024-03-01 100", "2024-03-02 110", "2024-03-04 130"},
       {}},
      {"an ignored reading is left out",
       {Ignore("2024-03-02")},
       {"2024-03-01 100", "2024-03-04 130"},
       {}},
      {"an ignore on a day without a reading changes nothing and says so",
       {Ignore("2024-03-03")},
       {"2024-03-01 100", "2024-03-02 110", "2024-03-04 130"},
       {"2024-03-03: no reading to ignore"}},
      {"a correction replaces the day's reading",
       {Correct("2024-03-02", 105)},
       {"2024-03-01 100", "2024-03-02 105", "2024-03-04 130"},
       {}},
      {"a correction on a day without a reading puts one in",
       {Correct("2024-03-03", 120)},
       {"2024-03-01 100", "2024-03-02 110", "2024-03-03 120", "2024-03-04 130"},
       {}},
      {"a correction after the last reading comes last",
       {Correct("2024-03-09", 190)},
       {"2024-03-01 100", "2024-03-02 110", "2024-03-04 130", "2024-03-09 190"},
       {}},
      {"a new meter's first reading stands on the day before its first day",
       {MeterChange("2024-03-04", 5)},
       {"2024-03-01 100", "2024-03-02 110", "2024-03-03 5 new",
        "2024-03-04 130"},
       {}},
      {"a new meter's first reading follows the old meter's last of that day",
       {MeterChange("2024-03-03", 5)},
       {"2024-03-01 100", "2024-03-02 110", "2024-03-02 5 new",
        "2024-03-04 130"},
       {}},
      {"a new meter before the first reading comes first",
       {MeterChange("2024-02-20", 7)},
       {"2024-02-19 7 new", "2024-03-01 100", "2024-03-02 110",
        "2024-03-04 130"},
       {}},
      {"the old meter's final reading goes with the new meter's first",
       {MeterChange("2024-03-04", 5, 125)},
       {"2024-03-01 100", "2024-03-02 110", "2024-03-03 5 new after 125",
        "2024-03-04 130"},
       {}},
      {"a final reading below the old meter's reading before is left out",
       {MeterChange("2024-03-04", 5, 105)},
       {"2024-03-01 100", "2024-03-02 110", "2024-03-03 5 new",
        "2024-03-04 130"},
       {"2024-03-04: the old meter's final reading is below its reading "
        "before"}},
      {"a final reading with no reading before has no rise to end",
       {MeterChange("2024-02-20", 7, 50)},
       {"2024-02-19 7 new", "2024-03-01 100", "2024-03-02 110",
        "2024-03-04 130"},
       {}},
      {"several events each change their own day",
       {Ignore("2024-03-01"), Ignore("2024-03-03"), Correct("2024-03-04", 140)},
       {"2024-03-02 110", "2024-03-04 140"},
       {"2024-03-03: no reading to ignore"}},
  };
  for (const Case& c : cases) {
    // EventList refuses two events on one day, so a case may hold only one for each day.
    // |readings| is const and shared, so each case starts from the same three readings.
    const EventReadings result = ApplyEvents(readings, EventList(c.events));
    // The texts show day, value and meter mark together, so a reading in the wrong place fails as
    // surely as a wrong value.
    EXPECT_EQ(Texts(result.readings), c.readings) << c.name;
    EXPECT_EQ(result.notes, c.notes) << c.name;
  }
}

}  // namespace
}  // namespace torvalin
