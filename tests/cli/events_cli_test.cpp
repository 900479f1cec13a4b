// Runs the real `torvalin-cli report` with an events file: the readings it
// mends in the three formats, the events JSON lists, its bad rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using testing::ProcessResult;
using testing::RunProcess;
using testing::TempFolder;

// The common shape that the three readers below bring their format into, so one list of expected
// rows serves the table, the CSV and the JSON.
struct Row {
  std::string period;
  // Kept as text, so rows are compared by the two decimals shown and no tolerance for floating
  // point is needed.
  std::string use;  // as the table and CSV show it
  long long days;
  // How many of the days have a use that was spread evenly between two readings instead of read on
  // the day.
  long long estimated;
  // Counts a reading that dropped as well as one that counts though it is far above the usual day.
  long long anomalies;

  // Compares member by member, which is what lets EXPECT_EQ compare whole vectors of rows.
  bool operator==(const Row&) const = default;
};

// Lets a failed comparison print its rows in readable form.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.period << ' ' << row.use << ' ' << row.days << ' '
             << row.estimated << ' ' << row.anomalies;
}

// The rows of the table's lines, the rule, the header and the units' line
// under the totals left out.
std::vector<Row> FromTable(const std::string& text) {
  std::vector<Row> rows;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    if (line.starts_with("-")) continue;
    // Tested before the line is parsed, so the Total row itself is kept and reading stops at the
    // line after it.
    if (!rows.empty() && rows.back().period == "Total") break;
    std::istringstream cells(line);
    Row row;
    // Cells are split at white space, which works because a period by day and the word Total have
    // no spaces in them.
    cells >> row.period >> row.use >> row.days >> row.estimated >>
        row.anomalies;
    rows.push_back(row);
  }
  return rows;
}

std::vector<Row> FromCsv(const std::string& text) {
  std::vector<Row> rows;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    // getline removes only the line feed, so the carriage return of a CRLF ending would otherwise
    // stay on the last cell.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, ';');) {
      cells.push_back(cell);
    }
    // A line of another shape is recorded as a failure and skipped, which keeps the indexes below
    // within bounds and still lets the other rows be read.
    if (cells.size() != 5) {
      ADD_FAILURE() << "not a row: " << line;
      continue;
    }
    rows.push_back({cells[0], cells[1], std::stoll(cells[2]),
                    std::stoll(cells[3]), std::stoll(cells[4])});
  }
  return rows;
}

// The periods and the total of the JSON text, the use with two decimals.
std::vector<Row> FromJson(const std::string& text) {
  // Matches either a period's object, with its name in group 1, or the total's, where group 1
  // stays unmatched; group 2 is the use and groups 3 to 5 the counts. Order and spacing of the
  // keys must be exactly these. An object written otherwise isn't matched and shows up as a row
  // missing from the result.
  static const std::regex kPeriod(
      R"re((?:\{"period": "([^"]+)", |"total": \{)"use": ([0-9.e+-]+), )re"
      R"re("days": (\d+), "estimated": (\d+), "anomalies": (\d+)\})re");
  std::vector<Row> rows;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), kPeriod);
       match != std::sregex_iterator(); ++match) {
    const std::smatch& m = *match;
    char use[64];
    // JSON carries the number unrounded, so it is brought to the form of the other two formats:
    // 103 becomes "103.00" and 1.8333 becomes "1.83".
    std::snprintf(use, sizeof(use), "%.2f", std::stod(m[2].str()));
    rows.push_back({m[1].matched ? m[1].str() : "Total", use,
                    std::stoll(m[3].str()), std::stoll(m[4].str()),
                    std::stoll(m[5].str())});
  }
  return rows;
}

// The report of |csv| by day in |format| with no settings file.
ProcessResult Report(const TempFolder& folder, const std::string& csv,
                     const std::string& format,
                     std::vector<std::string> options = {}) {
  // The missing settings file keeps the machine's own settings out. With no --events among the
  // options, an Events.csv in the folder of the CSV file is used if there is one.
  std::vector<std::string> args = {
      "report", "--config", folder.Path("none.ini"),
      "--csv",  csv,        "--by",
      "day",    "--format", format};
  args.insert(args.end(), options.begin(), options.end());
  return RunProcess(TORVALIN_CLI_PATH, args);
}

// Each case is run once per format against the same rows, so the formats can't drift apart in what
// they count.
TEST(EventsCliTest, TheEventsMendTheUseInAllThreeFormats) {
  struct Case {
    const char* name;
    const char* values;
    const char* events;  // Events.csv beside the CSV file
    std::vector<Row> expected;
    // The end of the JSON output, from the "events" key to the last line feed.
    const char* json_events;
  };
  // On the day of a meter change the use is the new reading less the event's Value: 5 - 0 = 5.00.
  // With an OldValue the old meter's last stretch is added: 1025.5 - 1010 + 5 = 20.50. Ignoring
  // 11111 leaves 102 to 106 over two days, 2.00 each and both estimated. The correction to 102.5
  // gives 2.50 for its own day, and the remaining 5.5 over three days is 1.83 each. That total is
  // 8.00, not 7.99, because it isn't summed from the rounded rows.
  const Case cases[] = {
      {"a meter change",
       "Date;Value\r\n2024-03-01;1000.00\r\n2024-03-02;1010.00\r\n"
       "2024-03-03;5.00\r\n2024-03-04;12.00\r\n",
       "Date;Event;Value;Note\r\n2024-03-03;meter-change;0;new meter\r\n",
       {{"2024-03-02", "10.00", 1, 0, 0},
        {"2024-03-03", "5.00", 1, 0, 0},
        {"2024-03-04", "7.00", 1, 0, 0},
        {"Total", "22.00", 3, 0, 0}},
       "\"events\": [\n  {\"date\": \"2024-03-03\", \"event\": "
       "\"meter-change\", \"value\": 0, \"note\": \"new meter\", \"period\": "
       "\"2024-03-03\"}\n]}\n"},
      {"a meter change with the old meter's final reading",
       "Date;Value\r\n2024-03-01;1000.00\r\n2024-03-02;1010.00\r\n"
       "2024-03-03;5.00\r\n2024-03-04;12.00\r\n",
       "Date;Event;Value;OldValue;Note\r\n"
       "2024-03-03;meter-change;0;1025,5;new meter\r\n",
       {{"2024-03-02", "10.00", 1, 0, 0},
        {"2024-03-03", "20.50", 1, 0, 0},
        {"2024-03-04", "7.00", 1, 0, 0},
        {"Total", "37.50", 3, 0, 0}},
       "\"events\": [\n  {\"date\": \"2024-03-03\", \"event\": "
       "\"meter-change\", \"value\": 0, \"old_value\": 1025.5, \"note\": "
       "\"new meter\", \"period\": \"2024-03-03\"}\n]}\n"},
      {"an ignored spike",
       "2024-03-01;100.00\r\n2024-03-02;102.00\r\n2024-03-03;11111.00\r\n"
       "2024-03-04;106.00\r\n2024-03-05;108.00\r\n",
       "Date;Event;Value;Note\r\n2024-03-03;ignore;;camera misread\r\n",
       {{"2024-03-02", "2.00", 1, 0, 0},
        {"2024-03-03", "2.00", 1, 1, 0},
        {"2024-03-04", "2.00", 1, 1, 0},
        {"2024-03-05", "2.00", 1, 0, 0},
        {"Total", "8.00", 4, 2, 0}},
       "\"events\": [\n  {\"date\": \"2024-03-03\", \"event\": \"ignore\", "
       "\"value\": null, \"note\": \"camera misread\", \"period\": "
       "\"2024-03-03\"}\n]}\n"},
      {"a correction inside a gap",
       "2024-03-01;100.00\r\n2024-03-05;108.00\r\n",
       "Date;Event;Value\r\n2024-03-02;correct;102,5\r\n",
       {{"2024-03-02", "2.50", 1, 0, 0},
        {"2024-03-03", "1.83", 1, 1, 0},
        {"2024-03-04", "1.83", 1, 1, 0},
        {"2024-03-05", "1.83", 1, 1, 0},
        {"Total", "8.00", 4, 3, 0}},
       "\"events\": [\n  {\"date\": \"2024-03-02\", \"event\": \"correct\", "
       "\"value\": 102.5, \"note\": \"\", \"period\": \"2024-03-02\"}\n]}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no events file is left over from the one before.
    TempFolder folder;
    const std::string csv = folder.Write("Values.csv", c.values);
    // No option names this file; it is found by its name and its place beside the CSV file.
    folder.Write("Events.csv", c.events);

    ProcessResult table = Report(folder, csv, "table");
    ASSERT_EQ(table.exit_code, 0) << table.err;
    // Events that are applied as meant leave no note on stderr.
    EXPECT_EQ(table.err, "");
    EXPECT_EQ(FromTable(table.out), c.expected) << table.out;

    ProcessResult spreadsheet = Report(folder, csv, "csv");
    ASSERT_EQ(spreadsheet.exit_code, 0) << spreadsheet.err;
    EXPECT_EQ(FromCsv(spreadsheet.out), c.expected) << spreadsheet.out;

    ProcessResult json = Report(folder, csv, "json");
    ASSERT_EQ(json.exit_code, 0) << json.err;
    EXPECT_EQ(FromJson(json.out), c.expected) << json.out;
    // Pins the place of the list too: directly after the empty notes, as the last key of the
    // object.
    EXPECT_TRUE(
        json.out.ends_with(std::string("\"notes\": [], ") + c.json_events))
        << json.out;
  }
}

// A misread the readings' check finds is left out of every figure until a
// later reading confirms it or a keep event keeps it, with a note on
// stderr and in the JSON's notes; a drop stays as it always was. A reading
// that counts though it is far above the usual day stays an anomaly.
TEST(EventsCliTest, AMisreadIsLeftOutWithANoteInAllThreeFormats) {
  // Three readings that rise by 2.00 a day, which sets the usual day that the fourth reading is
  // measured against.
  const std::string days =
      "2024-03-01;100.00\r\n2024-03-02;102.00\r\n2024-03-03;104.00\r\n";
  struct Case {
    const char* name;
    std::string values;
    std::string events;  // empty: no events file
    std::vector<Row> expected;
    std::string note;  // empty: none
  };
  // The reading of 1241110 is 1241006 above the 104 before it, and 1241006 / 2 gives the 620503 of
  // the note. As the newest reading it is left out, along with its day. Once 1241112 follows, or a
  // keep event names it, it counts in full with one anomaly. The 11111 is followed by 108, so the
  // 4.00 from 104 to 108 is spread over two estimated days. The drop to 50 gives a use of 0.00
  // over 0 days and one anomaly, and the next day goes on from 50.
  const Case cases[] = {
      {"the newest reading too high",
       days + "2024-03-04;1241110\r\n",
       "",
       {{"2024-03-02", "2.00", 1, 0, 0},
        {"2024-03-03", "2.00", 1, 0, 0},
        {"Total", "4.00", 2, 0, 0}},
       "1241110 on 2024-03-04 left out: 620503 \u00D7 the usual day; it "
       "counts once a later reading confirms it"},
      {"confirmed by a later reading",
       days + "2024-03-04;1241110\r\n2024-03-05;1241112\r\n",
       "",
       {{"2024-03-02", "2.00", 1, 0, 0},
        {"2024-03-03", "2.00", 1, 0, 0},
        {"2024-03-04", "1241006.00", 1, 0, 1},
        {"2024-03-05", "2.00", 1, 0, 0},
        {"Total", "1241012.00", 4, 0, 1}},
       ""},
      {"kept by an event",
       days + "2024-03-04;1241110\r\n",
       "Date;Event\r\n2024-03-04;keep\r\n",
       {{"2024-03-02", "2.00", 1, 0, 0},
        {"2024-03-03", "2.00", 1, 0, 0},
        {"2024-03-04", "1241006.00", 1, 0, 1},
        {"Total", "1241010.00", 3, 0, 1}},
       ""},
      {"a spike the meter came back from",
       days + "2024-03-04;11111\r\n2024-03-05;108\r\n",
       "",
       {{"2024-03-02", "2.00", 1, 0, 0},
        {"2024-03-03", "2.00", 1, 0, 0},
        {"2024-03-04", "2.00", 1, 1, 0},
        {"2024-03-05", "2.00", 1, 1, 0},
        {"Total", "8.00", 4, 2, 0}},
       "11111 on 2024-03-04 left out: higher than 108 on 2024-03-05 after it, "
       "where the meter came back to its course"},
      {"a drop stays",
       days + "2024-03-04;50\r\n2024-03-05;52\r\n",
       "",
       {{"2024-03-02", "2.00", 1, 0, 0},
        {"2024-03-03", "2.00", 1, 0, 0},
        {"2024-03-04", "0.00", 0, 0, 1},
        {"2024-03-05", "2.00", 1, 0, 0},
        {"Total", "6.00", 3, 0, 1}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string csv = folder.Write("Values.csv", c.values);
    // Without events no file is written at all, so these cases also cover a report that has
    // nothing beside its CSV file.
    if (!c.events.empty()) folder.Write("Events.csv", c.events);
    // The same sentence is expected on stderr, ended by a line feed, and as a string in the JSON's
    // notes.
    const std::string stderr_note = c.note.empty() ? "" : c.note + "\n";

    ProcessResult table = Report(folder, csv, "table");
    ASSERT_EQ(table.exit_code, 0) << table.err;
    EXPECT_EQ(table.err, stderr_note);
    EXPECT_EQ(FromTable(table.out), c.expected) << table.out;

    ProcessResult spreadsheet = Report(folder, csv, "csv");
    ASSERT_EQ(spreadsheet.exit_code, 0) << spreadsheet.err;
    // The note goes to stderr and stays out of the CSV rows on stdout.
    EXPECT_EQ(spreadsheet.err, stderr_note);
    EXPECT_EQ(FromCsv(spreadsheet.out), c.expected) << spreadsheet.out;

    ProcessResult json = Report(folder, csv, "json");
    ASSERT_EQ(json.exit_code, 0) << json.err;
    EXPECT_EQ(FromJson(json.out), c.expected) << json.out;
    const std::string notes = c.note.empty()
                                  ? "\"notes\": []"
                                  : "\"notes\": [\n  \"" + c.note + "\"\n]";
    EXPECT_NE(json.out.find(notes), std::string::npos) << json.out;
  }
}

TEST(EventsCliTest,
     TheEventsFileComesFromBesideTheCsvFileTheSettingsOrTheOption) {
  TempFolder folder;
  // The 1.00 in the middle is a drop from 100, so that day has no use and one anomaly, and the
  // next day is 104 - 1 = 103. Whether a correction was applied can then be told from the row of
  // 2024-03-02.
  const std::string csv =
      folder.Write("Values.csv",
                   "2024-03-01;100.00\r\n2024-03-02;1.00\r\n"
                   "2024-03-03;104.00\r\n");
  // Without an events file the JSON is as it always was: no "events".
  ProcessResult plain = Report(folder, csv, "json");
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out,
            "{\"by\": \"day\", \"units\": {\"use\": \"m³\", \"energy\": "
            "\"kWh\", \"currency\": \"EUR\"}, \"periods\": [\n"
            "  {\"period\": \"2024-03-02\", \"use\": 0, \"days\": 0, "
            "\"estimated\": 0, \"anomalies\": 1},\n"
            "  {\"period\": \"2024-03-03\", \"use\": 103, \"days\": 1, "
            "\"estimated\": 0, \"anomalies\": 0}\n"
            "], \"total\": {\"use\": 103, \"days\": 1, \"estimated\": 0, "
            "\"anomalies\": 1}, \"notes\": []}\n");

  // That day's row once its reading is corrected to 102: a use of 102 - 100 = 2 and no anomaly.
  const std::string mended =
      "  {\"period\": \"2024-03-02\", \"use\": 2, \"days\": 1, "
      "\"estimated\": 0, \"anomalies\": 0},\n";
  // Named other than Events.csv, so it can be found only through the settings file and not by
  // lying beside the CSV file.
  const std::string stored = folder.Write(
      "Stored.csv", "Date;Event;Value\r\n2024-03-02;correct;102\r\n");
  const std::string ini =
      folder.Write("config.ini", "[REPORT]\r\nEvents=" + stored + "\r\n");
  // Run directly, because Report always passes a settings file that doesn't exist.
  ProcessResult from_settings =
      RunProcess(TORVALIN_CLI_PATH, {"report", "--config", ini, "--csv", csv,
                                     "--by", "day", "--format", "json"});
  ASSERT_EQ(from_settings.exit_code, 0) << from_settings.err;
  EXPECT_NE(from_settings.out.find(mended), std::string::npos)
      << from_settings.out;

  // The option wins over the settings file; an empty file lists nothing.
  const std::string empty = folder.Write("Empty.csv", "Date;Event\r\n");
  // The settings file still names the correction here, so an uncorrected report proves that the
  // option replaced it and the two weren't merged.
  ProcessResult from_option = RunProcess(
      TORVALIN_CLI_PATH, {"report", "--config", ini, "--csv", csv, "--by",
                          "day", "--format", "json", "--events", empty});
  ASSERT_EQ(from_option.exit_code, 0) << from_option.err;
  // The plain report without its closing "}\n" must be the beginning of this one. What is added is
  // the "events" key, which an empty file brings and an absent one doesn't.
  EXPECT_TRUE(from_option.out.starts_with(
      plain.out.substr(0, plain.out.size() - std::string("}\n").size())))
      << from_option.out;
  EXPECT_TRUE(from_option.out.ends_with(", \"events\": []}\n"))
      << from_option.out;

  // An ignore on a day without a reading is likely a mistyped date.
  const std::string stray =
      folder.Write("Stray.csv", "Date;Event\r\n2024-03-05;ignore\r\n");
  // The event changes nothing, so the report still succeeds and the note tells of it.
  ProcessResult noted = Report(folder, csv, "table", {"--events", stray});
  ASSERT_EQ(noted.exit_code, 0) << noted.err;
  EXPECT_EQ(noted.err, "2024-03-05: no reading to ignore\n");

  // A file that was asked for by name must exist, while a missing Events.csv beside the CSV file
  // is no error.
  ProcessResult missing =
      Report(folder, csv, "table", {"--events", folder.Path("none.csv")});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err,
            folder.Path("none.csv") + ": The specified file was not found.\n");
  EXPECT_EQ(missing.out, "");

  // An empty name is refused as bad usage, with exit 2, where the missing file above was a failed
  // run with exit 1.
  ProcessResult unnamed = Report(folder, csv, "table", {"--events", ""});
  EXPECT_EQ(unnamed.exit_code, 2);
  EXPECT_NE(unnamed.err.find("option --events needs a file name"),
            std::string::npos)
      << unnamed.err;
}

// Each bad row is tried in all three formats with a chart asked for as well, to show that the
// events are checked before any output is made.
TEST(EventsCliTest, ABadEventRowIsExitTwoNamingItsPlaceAndWritesNothing) {
  TempFolder folder;
  const std::string csv =
      folder.Write("Values.csv", "2024-03-01;100\r\n2024-03-03;104\r\n");
  struct Case {
    const char* events;
    const char* place;
  };
  const Case cases[] = {
      {"Date;Event;Value\r\n2024-03-02;swap;1\r\n",
       ":2:2: 'swap' is no event (meter-change, ignore, correct or keep)"},
      {"Date;Event;Value\r\n2024-03-02;meter-change\r\n",
       ":2:3: meter-change needs a Value"},
      {"Date;Event;Value\r\n2024-03-02;ignore;5\r\n",
       ":2:3: ignore takes no Value"},
      {"Date;Event;Value\r\n2024-03-02;correct;x\r\n",
       ":2:3: 'x' is not a number"},
      {"Date;Event;Value\r\n2024-03-02;ignore\r\n2024-03-02;correct;3\r\n",
       ":3:1: 2024-03-02 is the Date of line 2 too"},
      {"Date;Event;Value;OldValue\r\n2024-03-02;correct;3;2\r\n",
       ":2:4: correct takes no OldValue"},
      {"Date;Happened\r\n", ":1:2: unknown column 'Happened'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    // Overwrites the file of the case before, as all cases share one folder.
    const std::string events = folder.Write("Events.csv", c.events);
    const std::string chart = folder.Path("chart.svg");
    for (const char* format : {"table", "csv", "json"}) {
      ProcessResult result =
          Report(folder, csv, format, {"--events", events, "--chart", chart});
      EXPECT_EQ(result.exit_code, 2);
      EXPECT_EQ(result.err, events + c.place + "\n");
      EXPECT_EQ(result.out, "");
      // The chart's path is never written by the test itself, so a file there could only come from
      // the program, in this run or an earlier one.
      EXPECT_FALSE(std::filesystem::exists(testing::FsPath(chart)));
    }
  }
}

}  // namespace
}  // namespace torvalin
