// The line a front end prints for each day of a run, and for a run that
// waits for another: what `collect`, the window and the dashboard show.
#include "collection/day_outcome_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"

namespace torvalin {
namespace {

TEST(DayOutcomeTextTest, EachOutcomeHasItsLine) {
  using Kind = DayOutcome::Kind;
  // The outcome's parts, made into a DayOutcome in the loop: GCC 12 at -O3
  // takes the strings of an aggregate in the table for uninitialized.
  struct Outcome {
    const char* date;
    Kind kind;
    long double value;
    const char* message;
  };
  struct Case {
    const char* name;
    Outcome day;
    const char* decimal_separator;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"a day already in the file is present",
       {"2024-03-05", Kind::kPresent, 0, ""},
       ".",
       "2024-03-05  present"},
      {"a fetched day gives its value",
       {"2024-03-04", Kind::kFetched, 12.5L, ""},
       ".",
       "2024-03-04  fetched  12.50"},
      {"a fetched value is written with the locale's separator",
       {"2024-03-04", Kind::kFetched, 1234.5678L, ""},
       ",",
       "2024-03-04  fetched  1234,57"},
      {"a separator of several bytes is written whole",
       {"2024-03-04", Kind::kFetched, 0.5L, ""},
       "\xD9\xAB",
       "2024-03-04  fetched  0\xD9\xAB"
       "50"},
      {"a failed download alone says failed",
       {"2024-03-06", Kind::kFailed, 0, ""},
       ".",
       "2024-03-06  failed"},
      {"a failure with a reason gives it after the word",
       {"2024-03-06", Kind::kFailed, 0, "\"12,x\" is not a valid number"},
       ".",
       "2024-03-06  failed  \"12,x\" is not a valid number"},
      {"a failed day shows no value",
       {"2024-03-07", Kind::kFailed, 99.0L, "not tried"},
       ".",
       "2024-03-07  failed  not tried"},
  };
  for (const Case& c : cases) {
    const DayOutcome day{*ParseDateText(c.day.date), c.day.kind, c.day.value,
                         c.day.message};
    EXPECT_EQ(DayOutcomeText(day, c.decimal_separator), c.line) << c.name;
  }
}

TEST(DayOutcomeTextTest, AWaitingRunNamesTheFileItWaitsFor) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/me/Werte.csv",
       "waiting for the other run on /home/me/Werte.csv to end"},
      {"C:\\Daten\\Gas Zähler.csv",
       "waiting for the other run on C:\\Daten\\Gas Zähler.csv to end"},
  };
  for (const auto& [csv_file, line] : cases) {
    EXPECT_EQ(WaitingForRunText(csv_file), line) << csv_file;
  }
}

}  // namespace
}  // namespace torvalin
