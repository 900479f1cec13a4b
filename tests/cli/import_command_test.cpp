// torvalin-cli import run in this process through RunCommandLine: the days
// it adds to the CSV file from log files and from a file of readings.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "support/temp_folder.h"

namespace torvalin::cli {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// A CSV file with a note line and a line of the user's own among its rows.
constexpr char kValues[] =
    "Date;Value\r\n"
    "2026-03-01;100.00\r\n"
    "meter read by hand on the 3rd\r\n"
    "2026-03-03;103.50\r\n";

// Each test gets a fresh fixture, and with it a temporary folder of its own holding the CSV file
// and the inputs. The cases of a table share that one folder, so every loop below writes the CSV
// file anew before it imports.
class ImportTest : public ::testing::Test {
 protected:
  // Runs import with the arguments every test shares put before |args| and returns the exit code;
  // what was printed stays in out_ and err_ until the next call. |args| is a copy, so the
  // insertion leaves a case's own list as it was.
  int Import(std::vector<std::string> args) {
    // No test writes none.ini, so the runs take nothing from a settings file a test has prepared.
    // The --csv path is always given, which lets a case with an empty list still be a full command
    // line.
    args.insert(args.begin(), {"import", "--config", folder_.Path("none.ini"),
                               "--csv", csv().string()});
    // Both streams are emptied first, since a test may import several times and compares the whole
    // text of the latest run.
    out_.str("");
    err_.str("");
    return RunCommandLine(args, out_, err_);
  }

  fs::path csv() const { return root_ / "Values.csv"; }

  TempFolder folder_;
  // Taken from folder_, so it has to be declared after it: members are initialized in the order of
  // their declaration.
  const fs::path root_ = folder_.path();
  std::ostringstream out_, err_;
};

// kValues has rows for March 1st and 3rd. A reading for another date adds a row, while one for
// those two dates leaves the file's row alone, whatever its value.
TEST_F(ImportTest, ReadingsAddOnlyTheMissingDates) {
  struct Case {
    const char* name;
    std::string readings;
    std::vector<std::string> options;
    // New rows go after the last line of the file, not into their place by date: 2025-12-31 ends
    // up below 2026-03-03. Only among themselves are they in date order.
    std::string added;  // the rows after kValues
    // One line for each reading, sorted by date whatever the order in the file, with those that
    // add no row included.
    std::string err;
  };
  // Values are written with two decimals, rounded: 101,255 becomes 101.26. Without --decimal the
  // last of two different marks is the decimal one, so 1.101,5 is 1101.50 and 1,104.25 is 1104.25.
  // With --decimal given, a lone other mark separates thousands: 1.101 is then 1101.00.
  const Case cases[] = {
      {"iso dates, out of order",
       "2026-03-04;104\n2026-03-02;101.25\n",
       {},
       "2026-03-02;101.25\r\n2026-03-04;104.00\r\n",
       "2026-03-02  imported  101.25\n2026-03-04  imported  104.00\n"},
      {"dotted dates, decimal comma, a header",
       "Date;Value\r\n02.03.2026;101,255\r\n\r\n",
       {},
       "2026-03-02;101.26\r\n",
       "2026-03-02  imported  101.26\n"},
      {"a date format of its own",
       "2/3/26;101.5\n31/12/25;99\n",
       {"--date-format", "%d/%m/%y"},
       "2025-12-31;99.00\r\n2026-03-02;101.50\r\n",
       "2025-12-31  imported  99.00\n2026-03-02  imported  101.50\n"},
      {"a spreadsheet's header in another language, a third column",
       "Datum;Z\xC3\xA4hlerstand;Notiz\r\n02.03.2026;101,5;abgelesen\r\n",
       {},
       "2026-03-02;101.50\r\n",
       "2026-03-02  imported  101.50\n"},
      {"the columns given, the others not read",
       "Notiz;Datum;x;Stand\nnachts;2026-03-02;;101.5\n",
       {"--columns", "2,4"},
       "2026-03-02;101.50\r\n",
       "2026-03-02  imported  101.50\n"},
      {"the value before the date",
       "Value;Date\n101.5;2026-03-02\n",
       {"--columns", "2,1"},
       "2026-03-02;101.50\r\n",
       "2026-03-02  imported  101.50\n"},
      {"both marks: the last one is the decimal mark",
       "2026-03-02;1.101,5\n2026-03-04;1,104.25\n",
       {},
       "2026-03-02;1101.50\r\n2026-03-04;1104.25\r\n",
       "2026-03-02  imported  1101.50\n2026-03-04  imported  1104.25\n"},
      {"a decimal comma given: the point separates thousands",
       "2026-03-02;1.101\n2026-03-04;1.104,5\n",
       {"--decimal", ","},
       "2026-03-02;1101.00\r\n2026-03-04;1104.50\r\n",
       "2026-03-02  imported  1101.00\n2026-03-04  imported  1104.50\n"},
      {"a decimal point given: the comma separates thousands",
       "2026-03-02;1,101\n2026-03-04;1,104.5\n",
       {"--decimal", "."},
       "2026-03-02;1101.00\r\n2026-03-04;1104.50\r\n",
       "2026-03-02  imported  1101.00\n2026-03-04  imported  1104.50\n"},
      {"a conflict keeps its row, the same value is present",
       "2026-03-03;999\n2026-03-01;100,00\n2026-03-02;101\n",
       {},
       "2026-03-02;101.00\r\n",
       "2026-03-01  present\n"
       "2026-03-02  imported  101.00\n"
       "2026-03-03  conflict  999.00 (the CSV file has 103.50)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before has added its rows; without this a date such as 2026-03-02 would already be
    // present and the next case would add nothing.
    WriteBytes(csv(), kValues);
    WriteBytes(root_ / "readings.csv", c.readings);
    std::vector<std::string> args = {"--readings",
                                     (root_ / "readings.csv").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // A conflict is told but is no failure: the last case ends with kExitSuccess too.
    EXPECT_EQ(Import(args), kExitSuccess) << err_.str();
    const std::string expected = std::string(kValues) + c.added;
    EXPECT_EQ(ReadBytes(csv()), expected);
    // After an import that saves, standard output carries the whole CSV file byte for byte, with
    // the note line and the CRLF line ends; the lines about the days go to the error stream.
    EXPECT_EQ(out_.str(), expected);
    EXPECT_EQ(err_.str(), c.err);
  }
}

TEST_F(ImportTest, DryRunPrintsWhatWouldBeAddedAndWritesNothing) {
  WriteBytes(csv(), kValues);
  WriteBytes(root_ / "readings.csv", "2026-03-02;101.25\n2026-03-03;1\n");
  EXPECT_EQ(
      Import({"--readings", (root_ / "readings.csv").string(), "--dry-run"}),
      kExitSuccess);
  EXPECT_EQ(ReadBytes(csv()), kValues);
  // The CSV text is printed only by a run that saves, so here standard output stays empty. The
  // conflict is worded as in a real run; only "imported" turns into "would import".
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(),
            "2026-03-02  would import  101.25\n"
            "2026-03-03  conflict  1.00 (the CSV file has 103.50)\n"
            "dry run: " +
                csv().string() + " left as it was\n");
}

// One bad row rejects the whole file. Several cases put a good row for 2026-03-02 before the bad
// one, and even that row must not reach the CSV file.
TEST_F(ImportTest, BadRowNamesFileLineAndColumnAndWritesNothing) {
  struct Case {
    const char* name;
    std::string readings;
    std::vector<std::string> options;
    // Line and column count from 1, and blank lines count. An ISO date takes columns 1 to 10 and
    // the semicolon 11, so a bad value is at 12. What is missing is placed just past the end of
    // the line: "2026-03-04 104" has 14 characters, which gives 2:15.
    std::string message;  // after "<file>:"
  };
  // Where a long double has 64 bits (armhf) such a number is none at all.
  const char* const kPastTheLongDouble =
      std::numeric_limits<long double>::max_exponent10 > 400
          ? "is more than 1000000000000"
          : "is not a number";
  // The 400 nines lie just below 1e400, so a long double whose decimal exponent goes beyond 400
  // holds both them and 1e309, and the meter's limit refuses them. Otherwise neither can be read
  // as a number. A long value is quoted by its first 40 characters and an ellipsis.
  const Case cases[] = {
      {"no semicolon",
       "2026-03-02;1\n2026-03-04 104\n",
       {},
       "2:15: expected \"date;value\""},
      {"no real date", "2026-02-30;1\n", {}, "1:1: '2026-02-30' is not a date"},
      {"a value that is no number",
       "2026-03-02;1\n\n02.03.2026;1x\n",
       {},
       "3:12: '1x' is not a number"},
      {"a date not in the given format",
       "2026-03-02;1\n",
       {"--date-format", "%d/%m/%Y"},
       "1:1: '2026-03-02' is not a date"},
      // Numbers no meter reads: they stood in the CSV file as "INF",
      // "1E309" or a fall of the meter.
      {"a reading past any meter's",
       "2026-03-02;1\n2026-03-04;1e308\n",
       {},
       "2:12: '1e308' is more than 1000000000000"},
      {"a reading past a double",
       "2026-03-02;1e309\n",
       {},
       std::string("1:12: '1e309' ") + kPastTheLongDouble},
      {"a reading of 400 digits",
       "2026-03-02;" + std::string(400, '9') + "\n",
       {},
       "1:12: '" + std::string(40, '9') + "…' " + kPastTheLongDouble},
      {"a negative reading", "2026-03-02;-5\n", {}, "1:12: '-5' is negative"},
      {"a first line with a date is a row, not a header",
       "2026-03-02;Stand\n",
       {},
       "1:12: 'Stand' is not a number"},
      {"a first line with a number is a row, not a header",
       "Mo 2.3.;101\n",
       {},
       "1:1: 'Mo 2.3.' is not a date"},
      {"a line without the value's column",
       "Datum;x;Stand\n2026-03-02;101\n",
       {"--columns", "1,3"},
       "2:15: no column 3"},
      {"a value's column that is no number",
       "2026-03-02;1;x;101\n",
       {"--columns", "1,3"},
       "1:14: 'x' is not a number"},
      {"a thousands separator after the decimal mark",
       "2026-03-02;1.101,5\n",
       {"--decimal", "."},
       "1:12: '1.101,5' is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(csv(), kValues);
    const std::string readings = (root_ / "readings.csv").string();
    WriteBytes(readings, c.readings);
    std::vector<std::string> args = {"--readings", readings};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(Import(args), kExitUsage);
    // The whole error text is compared, so no line about a good day may come before the message.
    EXPECT_EQ(err_.str(), "torvalin-cli: " + readings + ":" + c.message + "\n");
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(ReadBytes(csv()), kValues);
  }
}

// No test creates r.csv, so the expected messages also hold that the options are judged before the
// file is looked for.
TEST_F(ImportTest, ALayoutThatIsNoneIsBadUsageNamingItsOption) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Columns count from 1, which rules out 0, and the date and the value need two different ones,
  // which rules out 2,2. A decimal mark is exactly one character, so ",." is refused like ";".
  const Case cases[] = {
      {{"--logs", "--columns", "1,2"}, "--columns goes with --readings"},
      {{"--logs", "--decimal", ","}, "--decimal goes with --readings"},
      {{"--readings", "r.csv", "--columns", "2"},
       "--columns takes the date's and the value's column, such as 1,3"},
      {{"--readings", "r.csv", "--columns", "0,2"},
       "--columns takes the date's and the value's column, such as 1,3"},
      {{"--readings", "r.csv", "--columns", "2,2"},
       "--columns takes the date's and the value's column, such as 1,3"},
      {{"--readings", "r.csv", "--columns", "1,x"},
       "--columns takes the date's and the value's column, such as 1,3"},
      {{"--readings", "r.csv", "--decimal", ";"},
       "--decimal takes \",\" or \".\""},
      {{"--readings", "r.csv", "--decimal", ",."},
       "--decimal takes \",\" or \".\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    WriteBytes(csv(), kValues);
    EXPECT_EQ(Import(c.args), kExitUsage);
    const std::string err = err_.str();
    // Only the first line is compared; what may follow it is left open. Without a line break find
    // gives npos, and substr then takes the whole text.
    EXPECT_EQ(err.substr(0, err.find('\n')), "torvalin-cli: " + c.message);
    EXPECT_EQ(ReadBytes(csv()), kValues);
  }
}

// A jump or a fall among the readings a file brings is told on its day's
// line and in a last line, as a run tells a fetched value; an event the
// report applies for it keeps it from being told.
TEST_F(ImportTest, AReadingThatLooksMisreadIsToldAsARunTellsIt) {
  struct Case {
    const char* name;
    std::string events;  // Events.csv beside the CSV file; none when empty
    std::string err;
  };
  // With the rows of kValues the readings rise by 1, 2.5, 0.5, 1 and 1 up to March 6th, so a usual
  // day is 1. The step from 106 to 11906 is 11800 of those.
  const std::string kDays =
      "2026-03-02  imported  101.00\n"
      "2026-03-04  imported  104.00\n"
      "2026-03-05  imported  105.00\n"
      "2026-03-06  imported  106.00\n";
  // An 'ignore' event does not keep the reading out of the file: 11906.00 is imported either way.
  // It also silences the next day, since 107 is no longer held against 11906.
  const Case cases[] = {
      {"a jump and a fall", "",
       kDays +
           "2026-03-07  imported  11906.00  (check: 11800 \u00D7 the usual "
           "day; mark it with an 'ignore' or 'correct' event)\n"
           "2026-03-08  imported  107.00  (check: lower than 11906.00 on "
           "2026-03-07; mark it with a 'meter-change', 'ignore' or 'correct' "
           "event)\n"
           "2 new values to check: 2026-03-07, 2026-03-08\n"},
      {"the jump marked 'ignore'", "Date;Event\n2026-03-07;ignore\n",
       kDays + "2026-03-07  imported  11906.00\n"
               "2026-03-08  imported  107.00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(csv(), kValues);
    // Clears away the events of an earlier case, so that the cases do not depend on their order.
    // Removing a file that is not there is no error.
    fs::remove(root_ / "Events.csv");
    if (!c.events.empty()) WriteBytes(root_ / "Events.csv", c.events);
    WriteBytes(root_ / "readings.csv",
               "Datum;Stand\n02.03.2026;101\n04.03.2026;104\n"
               "05.03.2026;105\n06.03.2026;106\n07.03.2026;11.906\n"
               "08.03.2026;107\n");
    // The decimal comma makes 11.906 the number 11906, which is the jump; read with a decimal
    // point it would be a fall to 11.91.
    EXPECT_EQ(Import({"--readings", (root_ / "readings.csv").string(),
                      "--decimal", ","}),
              kExitSuccess);
    EXPECT_EQ(err_.str(), c.err);
  }
}

TEST_F(ImportTest, BadOptionsAreBadUsage) {
  // In turn: no source at all, two sources at once, a date format with --logs, a format without a
  // year, one with an hour, and --url in place of a source.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--logs", "--readings", "r.csv"},
      {"--logs", "--date-format", "%d.%m.%Y"},
      {"--readings", "r.csv", "--date-format", "%d.%m"},
      {"--readings", "r.csv", "--date-format", "%d.%m.%Y %H"},
      {"--url", "http://h/"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    WriteBytes(csv(), kValues);
    EXPECT_EQ(Import(args), kExitUsage);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the program's name.
    EXPECT_EQ(err_.str().rfind("torvalin-cli: ", 0), 0u) << err_.str();
    EXPECT_EQ(ReadBytes(csv()), kValues);
  }
}

// Each log file of a day without a row gives its value as after a run's
// download: no good line is 0, a value that does not convert is no row and
// the run's exit 1 once the others are saved; a value below the one before
// is told as a run tells it.
TEST_F(ImportTest, LogsAddTheDaysWithoutARowInDateOrder) {
  // The log of March 1st holds 1 against the row's 100.00, yet gets neither a row nor a line:
  // unlike a reading, a log for a day that has its row is passed over without a conflict. The same
  // silence meets a date that does not exist, a ".part" file and notes.txt.
  WriteBytes(csv(), kValues);
  const fs::path logs = root_ / "logs";
  fs::create_directory(logs);
  const std::string good = "10:00 Value: 101.5 Error: no error\r\n";
  WriteBytes(logs / "log_2026-03-05.txt", good);
  WriteBytes(logs / "log_2026-03-01.txt", "10:00 Value: 1 Error: no error\n");
  WriteBytes(logs / "log_2026-03-02.txt",
             "10:00 Value: 100.7 Error: no error\n10:05 Value: 2 Error: bad\n");
  WriteBytes(logs / "log_2026-03-04.txt", "10:00 Value: 1x Error: no error\n");
  WriteBytes(logs / "log_2026-03-06.txt", "device started\n");
  WriteBytes(logs / "log_2026-02-30.txt", good);
  WriteBytes(logs / "log_2026-03-07.txt.part", good);
  WriteBytes(logs / "notes.txt", good);

  // The value 1x of March 4th alone causes this exit code; the days after it are still saved.
  EXPECT_EQ(Import({"--logs", "--dir", logs.string() + "/"}), kExitRunFailed);
  const std::string expected = std::string(kValues) +
                               "2026-03-02;100.70\r\n"
                               "2026-03-05;101.50\r\n"
                               "2026-03-06;0.00\r\n";
  EXPECT_EQ(ReadBytes(csv()), expected);
  // March 5th is compared with March 3rd because the 4th gave no value. The 0.00 of a day without
  // a good line is not told as a fall, though it is below 101.50. On the 2nd the line marked bad
  // is skipped and 100.7 counts.
  EXPECT_EQ(err_.str(),
            "2026-03-02  imported  100.70\n"
            "2026-03-04  no value  '1x' is not a valid floating point value\n"
            "2026-03-05  imported  101.50  (check: lower than 103.50 on "
            "2026-03-03; mark it with a 'meter-change', 'ignore' or 'correct' "
            "event)\n"
            "2026-03-06  imported  0.00\n"
            "1 new value to check: 2026-03-05\n"
            "'1x' is not a valid floating point value.\n");

  // Every day has its row now: nothing more to add.
  EXPECT_EQ(Import({"--logs", "--dir", logs.string() + "/", "--dry-run"}),
            kExitRunFailed);
  // March 4th still has no row, and its log fails to convert again, so even the dry run ends with
  // kExitRunFailed while the file keeps its bytes.
  EXPECT_EQ(ReadBytes(csv()), expected);
}

// A log's number that no meter reads is a value that does not convert, as
// in a run: no row, and exit 1 once the other days are saved.
TEST_F(ImportTest, LogsOfANumberNoMeterReadsAddNoRow) {
  WriteBytes(csv(), kValues);
  const fs::path logs = root_ / "logs";
  fs::create_directory(logs);
  WriteBytes(logs / "log_2026-03-04.txt",
             "10:00 Value: 1e308 Error: no error\n");
  WriteBytes(logs / "log_2026-03-05.txt", "10:00 Value: -5 Error: no error\n");
  WriteBytes(logs / "log_2026-03-06.txt", "10:00 Value: 104 Error: no error\n");

  EXPECT_EQ(Import({"--logs", "--dir", logs.string() + "/"}), kExitRunFailed);
  EXPECT_EQ(ReadBytes(csv()), std::string(kValues) + "2026-03-06;104.00\r\n");
  // These values do parse, so the messages show the number as the program formats it, 1E308 and
  // -5.00, where 1x was quoted as it stood in the log. Two days fail, but the last line repeats
  // only the first failure.
  EXPECT_EQ(err_.str(),
            "2026-03-04  no value  '1E308' is more than 1000000000000\n"
            "2026-03-05  no value  '-5.00' is negative\n"
            "2026-03-06  imported  104.00\n"
            "'1E308' is more than 1000000000000.\n");
}

}  // namespace
}  // namespace torvalin::cli
