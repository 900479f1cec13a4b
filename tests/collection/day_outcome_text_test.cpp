// The line a front end prints for each day of a run, and for a run that
// waits for another: what `collect`, the window and the dashboard show.
#include "collection/day_outcome_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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
    // Shown for a fetched day alone. One failed case carries 99.0 here to prove that the value
    // stays out of its line.
    long double value;
    const char* message;
  };
  struct Case {
    const char* name;
    Outcome day;
    // A string and not a char, since a separator may take several bytes, as the two-byte one in
    // the table does.
    const char* decimal_separator;
    std::string line;
  };
  // Values are rounded to two decimals and get no thousands separator: 1234.5678 becomes 1234,57.
  // The literal with the two-byte separator is split before "50" because a hex escape takes in
  // every hex digit that follows, so \xAB50 would be read as one character.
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
    // The parts are given by position, in the order day, kind, value, message. The parsed date is
    // dereferenced unchecked, so each date in the table has to be a valid one.
    const DayOutcome day{*ParseDateText(c.day.date), c.day.kind, c.day.value,
                         c.day.message};
    EXPECT_EQ(DayOutcomeText(day, c.decimal_separator), c.line) << c.name;
  }
}

// Builds settings in which just the two texts that file names are appended to vary; the other
// fields are fixed fillers.
RunSettings Settings(std::string url, std::string download_folder) {
  return RunSettings{.url = std::move(url),
                     .day_count = "4",
                     .download_folder = std::move(download_folder),
                     .csv_file = "Values.csv"};
}

TEST(DayOutcomeTextTest, ARunWhoseEveryDayFailedSaysHowManyAndWhy) {
  const auto failure = [](std::string message, std::string url) {
    return DayOutcome{.day = *ParseDateText("2026-12-12"),
                      .kind = DayOutcome::Kind::kFailed,
                      .value = 0,
                      .message = std::move(message),
                      .url = std::move(url)};
  };
  // The two differ in the final slash of the URL alone, and the download folder keeps its own, so
  // the hint in the last case can come only from the URL.
  const RunSettings with_slash = Settings("http://meter/log/data/", "logs/");
  const RunSettings without_slash = Settings("http://meter/log/data", "logs/");
  struct Case {
    const char* name;
    // The count in the line comes from here and not from the settings: the first case says "the 1
    // day tried" although Settings puts "4" in day_count.
    long long days;
    DayOutcome first;
    RunSettings settings;
    std::string line;
  };
  // The address in brackets is the outcome's own url, not one joined from the settings. The last
  // case shows what a missing slash does: ".../log/data" and "data_2026-12-12.txt" run together
  // into "datadata_2026-12-12.txt".
  const Case cases[] = {
      {"one day", 1,
       failure("connection refused", "http://meter/log/data_2026-12-12.txt"),
       with_slash,
       "the 1 day tried failed: connection refused "
       "(http://meter/log/data_2026-12-12.txt)"},
      {"several days give the first reason", 4,
       failure("HTTP 404 Not Found", "http://meter/log/data_2026-12-12.txt"),
       with_slash,
       "all 4 days tried failed, the first: HTTP 404 Not Found "
       "(http://meter/log/data_2026-12-12.txt)"},
      {"a URL without its slash gets the hint", 4,
       failure("HTTP 404 Not Found",
               "http://meter/log/datadata_2026-12-12.txt"),
       without_slash,
       "all 4 days tried failed, the first: HTTP 404 Not Found "
       "(http://meter/log/datadata_2026-12-12.txt); the URL does not end in "
       "'/': the file name is appended to it as it stands"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AllDaysFailedText(c.days, c.first, c.settings), c.line) << c.name;
  }
}

TEST(DayOutcomeTextTest, TextsWithoutTheirSeparatorAreWarnedOf) {
  struct Case {
    const char* name;
    RunSettings settings;
    // One text for each setting that lacks its separator, the URL before the folder. The vectors
    // are compared whole, so the order counts, and settings in order have to give an empty one.
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"both end in their separator",
       Settings("http://meter/log/", "/home/me/Gas/"),
       {}},
      {"the URL lacks its slash",
       Settings("http://meter/log", "/home/me/Gas/"),
       {"warning: the URL \"http://meter/log\" does not end in '/': the file "
        "name is appended to it as it stands"}},
      {"both lack it",
       Settings("http://meter/log", "/home/me/Gas"),
       {"warning: the URL \"http://meter/log\" does not end in '/': the file "
        "name is appended to it as it stands",
        "warning: the download folder \"/home/me/Gas\" does not end in '/': "
        "the file name is appended to it as it stands"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeparatorWarnings(c.settings), c.warnings) << c.name;
  }
}

TEST(DayOutcomeTextTest, AWaitingRunNamesTheFileItWaitsFor) {
  // The path goes into the line as it stands: backslashes are not doubled, and blanks and letters
  // outside ASCII are neither quoted nor escaped.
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
