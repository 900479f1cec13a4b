// The checks after a collection run, through the real torvalin-cli against
// a loopback meter: values that look misread, and a device gone quiet.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "collection/log_file_name.h"
#include "platform/local_clock.h"
#include "support/meter_server.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using testing::MeterServer;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::RunProcess;
using testing::TempFolder;

std::string DayBefore(int days) {
  return DateText(DaysBefore(SystemLocalClock().day, days));
}

constexpr char kNotAUrl[] =
    "not a URL that starts with http:// or https:// and a host";

// The closing line of a run of |days| days that all failed, the first one
// for |reason| at |url|.
std::string NoneFetched(int days, const std::string& url,
                        const std::string& reason = kNotAUrl) {
  return (days == 1 ? std::string("the 1 day tried failed: ")
                    : "all " + std::to_string(days) +
                          " days tried failed, the first: ") +
         reason + " (" + url +
         LogFileName(DaysBefore(SystemLocalClock().day, days)) + ")\n";
}

std::string LogWithValue(const std::string& value) {
  return "2024-03-04T10:00:00.000 Value: " + value + " Error: no error\r\n";
}

// The CSV file of rows from |first_day| days ago to |last_day| days ago,
// rising by 10 a day from 100.
std::string History(int first_day, int last_day) {
  std::string text = "Date;Value\r\n";
  double value = 100;
  for (int day = first_day; day >= last_day; --day, value += 10) {
    text += DayBefore(day) + ";" + std::to_string(value) + "\r\n";
  }
  return text;
}

// Yesterday's value, checked against 31 days rising by 10 up to 400 the
// day before: stored as the device gave it, and told with --quiet too.
TEST(CliCollectChecksTest, MisreadValuesAreStoredAndTold) {
  const std::string yesterday = DayBefore(1);
  const std::string mark_rise = "; mark it with an 'ignore' or 'correct' event";
  struct Case {
    const char* name;
    std::string history;
    std::string value;        // in the log file
    std::string stored;       // the row's value text
    std::string note;         // empty: none
    std::string events = "";  // Events.csv beside the CSV file; empty: none
  };
  const std::string events_header = "Date;Event;Value\r\n";
  const Case cases[] = {
      {"a spike", History(32, 2), "11111", "11111.00",
       "check: 1071 \u00D7 the usual day" + mark_rise},
      {"a drop", History(32, 2), "12.5", "12.50",
       "check: lower than 400.00 on " + DayBefore(2) +
           "; mark it with a 'meter-change', 'ignore' or 'correct' event"},
      {"a usual day", History(32, 2), "409.5", "409.50", ""},
      {"after a gap of 4 days", History(35, 5), "700", "700.00", ""},
      {"the first reading", "Date;Value\r\n", "11111", "11111.00", ""},
      {"after a 0", "Date;Value\r\n" + DayBefore(2) + ";0.00\r\n", "5", "5.00",
       ""},
      // The events the report applies: a new meter's drop, and a day that
      // follows a spike marked 'ignore' (390 two days before).
      {"a new meter", History(32, 2), "12.5", "12.50", "",
       events_header + yesterday + ";meter-change;10\r\n"},
      {"after an ignored spike",
       History(32, 3) + DayBefore(2) + ";11111.00\r\n", "410", "410.00", "",
       events_header + DayBefore(2) + ";ignore;\r\n"},
  };
  for (const Case& c : cases) {
    for (const bool quiet : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ""));
      TempFolder folder;
      MeterServer meter(LogWithValue(c.value));
      const std::string csv = folder.Write("Values.csv", c.history);
      if (!c.events.empty()) folder.Write("Events.csv", c.events);
      std::vector<std::string> args = {
          "collect", "--url", meter.FolderUrl(),    "--days",
          "1",       "--dir", folder.Path("logs/"), "--csv",
          csv};
      if (quiet) args.push_back("--quiet");
      const ProcessResult result = RunProcess(TORVALIN_CLI_PATH, args);
      EXPECT_EQ(result.exit_code, 0) << result.err;
      const std::string saved = ReadBytes(csv);
      EXPECT_EQ(saved, c.history + yesterday + ";" + c.stored + "\r\n");
      EXPECT_EQ(result.out, quiet ? "" : saved);
      std::string err;
      if (!c.note.empty()) {
        err = yesterday + "  fetched  " + c.stored + "  (" + c.note + ")\n" +
              "1 new value to check: " + yesterday + "\n";
      } else if (!quiet) {
        err = yesterday + "  fetched  " + c.stored + "\n";
      }
      EXPECT_EQ(result.err, err);
    }
  }
}

// Of a run's days, only those that look misread have a note, each checked
// against the days before it, the run's own included: the day after the
// run's first spike rises by nothing, while a day after a fall the user
// added rises as much as the spike did.
TEST(CliCollectChecksTest, EveryNewValueIsCheckedInDayOrder) {
  TempFolder folder;
  MeterServer meter(LogWithValue("11111"));
  const std::string csv =
      folder.Write("Values.csv", History(40, 10) + DayBefore(3) + ";12.5\r\n");
  const ProcessResult result =
      RunProcess(TORVALIN_CLI_PATH,
                 {"collect", "--url", meter.FolderUrl(), "--days", "5", "--dir",
                  folder.Path("logs/"), "--csv", csv, "--quiet"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string mark = "; mark it with an 'ignore' or 'correct' event)\n";
  // 10711 over 5 days is 214 times the usual 10; 11098.5 is 1110 times.
  EXPECT_EQ(result.err,
            DayBefore(5) +
                "  fetched  11111.00  (check: 214 \u00D7 the usual day" + mark +
                DayBefore(2) +
                "  fetched  11111.00  (check: 1110 \u00D7 the usual day" +
                mark + "2 new values to check: " + DayBefore(5) + ", " +
                DayBefore(2) + "\n");
}

// A bad events file does not stop the collection: it is told, and the
// checks go on without its events.
TEST(CliCollectChecksTest, ABadEventsFileIsToldAndTheRunGoesOn) {
  TempFolder folder;
  MeterServer meter(LogWithValue("12.5"));
  const std::string csv = folder.Write("Values.csv", History(32, 2));
  folder.Write("Events.csv",
               "Date;Event;Value\r\n" + DayBefore(1) + ";meter-change;ten\r\n");
  const ProcessResult result =
      RunProcess(TORVALIN_CLI_PATH,
                 {"collect", "--url", meter.FolderUrl(), "--days", "1", "--dir",
                  folder.Path("logs/"), "--csv", csv, "--quiet"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ReadBytes(csv), History(32, 2) + DayBefore(1) + ";12.50\r\n");
  const std::string told = " (the checks go on without its events)\n";
  const std::size_t end = result.err.find(told);
  ASSERT_NE(end, std::string::npos) << result.err;
  EXPECT_EQ(result.err.rfind(folder.Path("Events.csv") + ":2:", 0), 0u)
      << result.err;
  EXPECT_NE(result.err.find("  fetched  12.50  (check: lower than 400.00", end),
            std::string::npos)
      << result.err;
}

// The newest good value more than StaleAfter days old ends the run with
// exit 3 and its message, over the exit 1 of a value that did not convert.
TEST(CliCollectChecksTest, StaleValuesEndTheRunWithExitThree) {
  TempFolder folder;
  MeterServer good(LogWithValue("150"));
  MeterServer bad(LogWithValue("nan"));
  const std::string no_device = "ftp://127.0.0.1/";
  const std::string stale =
      "no good value since " + DayBefore(10) + " (10 days)\n";
  const std::string bad_value = "'nan' is not a valid floating point value.\n";
  // Every day fails: not a URL, or not a value.
  const std::string none = NoneFetched(2, no_device);
  const std::string bad_none = NoneFetched(
      2, bad.FolderUrl(), "'nan' is not a valid floating point value");
  struct Case {
    const char* name;
    std::string url;
    std::string history;
    std::vector<std::string> extra;
    std::string config;  // the settings file's text
    int exit_code;
    std::string err;
  };
  const std::string old = History(12, 10);
  const Case cases[] = {
      {"10 days old, 9 allowed",
       no_device,
       old,
       {"--stale-after", "9"},
       "",
       3,
       none + stale},
      {"10 days old, 10 allowed",
       no_device,
       old,
       {"--stale-after", "10"},
       "",
       0,
       none},
      {"from the settings file",
       no_device,
       old,
       {},
       "[COLLECT]\r\nStaleAfter=9\r\n",
       3,
       none + stale},
      {"the option wins",
       no_device,
       old,
       {"--stale-after=10"},
       "[COLLECT]\r\nStaleAfter=9\r\n",
       0,
       none},
      {"an empty key checks nothing",
       no_device,
       old,
       {},
       "[COLLECT]\r\nStaleAfter=\r\n",
       0,
       none},
      {"over a value that did not convert",
       bad.FolderUrl(),
       old,
       {"--stale-after", "9"},
       "",
       3,
       bad_none + bad_value + stale},
      {"a good value brought in",
       good.FolderUrl(),
       old,
       {"--stale-after", "1"},
       "",
       0,
       ""},
      {"a 0 is no good value",
       no_device,
       old + DayBefore(3) + ";0.00\r\n",
       {"--stale-after", "9"},
       "",
       3,
       none + stale},
      {"no value at all",
       no_device,
       "Date;Value\r\n",
       {"--stale-after", "30"},
       "",
       3,
       none + "no good value yet\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string csv = folder.Write("Values.csv", c.history);
    const std::string config = folder.Write("config.ini", c.config);
    std::vector<std::string> args = {"collect",
                                     "--url",
                                     c.url,
                                     "--days",
                                     "2",
                                     "--dir",
                                     folder.Path("logs/"),
                                     "--csv",
                                     csv,
                                     "--config",
                                     config,
                                     "--quiet"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProcessResult result = RunProcess(TORVALIN_CLI_PATH, args);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }

  // Without --quiet the table comes first, the message last.
  const std::string csv = folder.Write("Values.csv", old);
  const ProcessResult told = RunProcess(
      TORVALIN_CLI_PATH, {"collect", "--url", no_device, "--days", "1", "--dir",
                          folder.Path("logs/"), "--csv", csv, "--config",
                          folder.Path("none.ini"), "--stale-after", "9"});
  EXPECT_EQ(told.exit_code, 3);
  EXPECT_EQ(told.out, old);
  EXPECT_EQ(told.err, DayBefore(1) + "  failed  " + kNotAUrl + "\n" +
                          NoneFetched(1, no_device) + stale);
}

TEST(CliCollectChecksTest, StaleAfterThatIsNoNumberOfDaysIsBadUsage) {
  TempFolder folder;
  const std::string config =
      folder.Write("config.ini", "[COLLECT]\r\nStaleAfter=a week\r\n");
  const std::string csv = folder.Path("Values.csv");
  struct Case {
    std::vector<std::string> extra;
    std::string message;
  };
  const Case cases[] = {
      {{"--stale-after", "0"},
       "option --stale-after needs a whole number of days from 1 on, not '0'"},
      {{"--stale-after="},
       "option --stale-after needs a whole number of days from 1 on, not ''"},
      {{},
       "StaleAfter in section [COLLECT] of " + config +
           " needs a whole number of days from 1 on, not 'a week'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"collect", "--url", "ftp://127.0.0.1/",
                                     "--csv",   csv,     "--config",
                                     config};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProcessResult result = RunProcess(TORVALIN_CLI_PATH, args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "torvalin-cli: " + c.message +
                              "\nTry 'torvalin-cli collect --help'.\n");
    EXPECT_FALSE(std::filesystem::exists(csv)) << "no run";
  }
}

}  // namespace
}  // namespace torvalin
