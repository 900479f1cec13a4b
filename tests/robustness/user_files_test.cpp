// The files the user hands the program, as the user sees them through the
// real torvalin-cli: a file far too large (a sparse one, so that no test
// writes gigabytes), a line far too long, a CSV file ended by CRs
// alone, and texts of any length quoted in the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "platform/file_system.h"
#include "platform/local_clock.h"
#include "support/meter_server.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

namespace fs = std::filesystem;
using testing::MeterServer;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempFolder;

class UserFilesTest : public ::testing::Test {
 protected:
  // The program on |args|, with no settings file unless they name one.
  ProcessResult Run(std::vector<std::string> args) {
    if (std::find(args.begin(), args.end(), "--config") == args.end()) {
      args.insert(args.begin() + 1, {"--config", folder_.Path("none.ini")});
    }
    return RunProcess(TORVALIN_CLI_PATH, args);
  }

  std::string Csv() const { return folder_.Path("Values.csv"); }

  MeterServer meter_;
  TempFolder folder_;
};

// A file of 3 GB given as each of the user's files: refused at once with
// the bound and the file's name; the CSV file is left as it was and no
// day is fetched for it.
TEST_F(UserFilesTest, FileOfGigabytesIsRefusedNamingItsBound) {
  const std::string big = folder_.Path("big.csv");
  const std::string readings = folder_.Path("readings.csv");
  const std::string kValues = "Date;Value\r\n2024-01-01;100.00\r\n";
  testing::WriteBytes(readings, "2024-01-02;101\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"collect",
       {"collect", "--url", meter_.FolderUrl(), "--days", "2", "--dir",
        folder_.Path(""), "--csv", big, "--quiet"}},
      {"report", {"report", "--csv", big}},
      {"import into it", {"import", "--readings", readings, "--csv", big}},
      {"import from it", {"import", "--readings", big, "--csv", Csv()}},
      {"tariffs", {"report", "--csv", Csv(), "--tariffs", big}},
      {"events", {"report", "--csv", Csv(), "--events", big}},
      {"temperatures", {"report", "--csv", Csv(), "--temperatures", big}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(Csv(), kValues);
    testing::WriteBytes(big, "Date;Value\r\n");
    fs::resize_file(testing::FsPath(big), std::uintmax_t{3} << 30);
    const ProcessResult result = Run(c.args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err,
              "Unable to read " + big + ": the file is larger than 64 MB.\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(fs::file_size(testing::FsPath(big)), std::uintmax_t{3} << 30);
    EXPECT_EQ(testing::ReadBytes(Csv()), kValues);
  }
  EXPECT_TRUE(meter_.targets().empty());
}

// A CSV file within the size bound whose lines are not: a collection
// run ends before it fetches or writes anything, a report says the same.
TEST_F(UserFilesTest, CsvFileBeyondALinesBoundsIsRefusedAndKept) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;  // after "Unable to read <file>: "
  };
  const Case cases[] = {
      {"a line of 2 MB",
       "Date;Value\r\n2024-01-01;" + std::string(2 << 20, '1') + "\r\n",
       "a line is longer than 1 MB."},
      {"a million and one empty lines", std::string(1'000'001, '\n'),
       "the file has more than 1000000 lines."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(Csv(), c.bytes);
    const std::string message =
        "Unable to read " + Csv() + ": " + c.message + "\n";
    const ProcessResult collect =
        Run({"collect", "--url", meter_.FolderUrl(), "--days", "2", "--dir",
             folder_.Path(""), "--csv", Csv(), "--quiet"});
    EXPECT_EQ(collect.exit_code, 1);
    EXPECT_EQ(collect.err, message);
    EXPECT_TRUE(testing::ReadBytes(Csv()) == c.bytes);
    const ProcessResult report = Run({"report", "--csv", Csv()});
    EXPECT_EQ(report.exit_code, 1);
    EXPECT_EQ(report.err, message);
  }
  EXPECT_TRUE(meter_.targets().empty());
}

// A folder given where a file of readings belongs is named as what it is.
TEST_F(UserFilesTest, FolderGivenAsTheReadingsFileIsNamedAFolder) {
  const std::string values = "Date;Value\r\n2024-01-01;100.00\r\n";
  testing::WriteBytes(Csv(), values);
  const std::string readings = folder_.Path("readings");
  fs::create_directory(testing::FsPath(readings));
  const ProcessResult result =
      Run({"import", "--readings", readings, "--csv", Csv()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Cannot open file \"" + ExpandFileName(readings) +
                            "\". Is a directory.\n");
  EXPECT_EQ(testing::ReadBytes(Csv()), values);
}

// The days from three before today to today, so that a run of two days
// finds its days in the file even when midnight passes as it starts.
std::vector<std::string> RecentDays() {
  const LocalDateTime now = SystemLocalClock();
  std::vector<std::string> days;
  for (int before = 3; before >= 0; --before) {
    days.push_back(DateText(DaysBefore(now.day, before)));
  }
  return days;
}

// A CSV file saved as "CSV (Macintosh)": its lines ended by CRs alone.
TEST_F(UserFilesTest, CsvFileEndedByCrsKeepsEveryReading) {
  const std::vector<std::string> days = RecentDays();
  std::string cr_ended = "Date;Value\r";
  std::string crlf_ended = "Date;Value\r\n";
  for (std::size_t i = 0; i < days.size(); ++i) {
    const std::string row = days[i] + ";" + std::to_string(100 + i) + ".00";
    cr_ended += row + "\r";
    crlf_ended += row + "\r\n";
  }

  // The days are in the file: none is fetched, and the save keeps them.
  testing::WriteBytes(Csv(), cr_ended);
  const ProcessResult collect =
      Run({"collect", "--url", meter_.FolderUrl(), "--days", "2", "--dir",
           folder_.Path(""), "--csv", Csv(), "--quiet"});
  EXPECT_EQ(collect.exit_code, 0) << collect.err;
  EXPECT_TRUE(meter_.targets().empty());
  EXPECT_EQ(testing::ReadBytes(Csv()), crlf_ended);

  // A reading of a day in the file is present, a new one is added.
  testing::WriteBytes(Csv(), cr_ended);
  const std::string readings = folder_.Path("readings.csv");
  testing::WriteBytes(readings, "2020-01-01;50\n" + days[1] + ";101\n");
  const ProcessResult import =
      Run({"import", "--readings", readings, "--csv", Csv()});
  EXPECT_EQ(import.exit_code, 0) << import.err;
  EXPECT_EQ(import.err,
            "2020-01-01  imported  50.00\n" + days[1] + "  present\n");
  EXPECT_EQ(testing::ReadBytes(Csv()), crlf_ended + "2020-01-01;50.00\r\n");

  // The report has every reading: the use from the first to the last.
  testing::WriteBytes(Csv(), cr_ended);
  const ProcessResult report =
      Run({"report", "--csv", Csv(), "--by", "year", "--format", "json"});
  EXPECT_EQ(report.exit_code, 0) << report.err;
  EXPECT_NE(report.out.find("\"total\": {\"use\": 3"), std::string::npos)
      << report.out;
}

// A text of any length quoted in a message: its first 40 characters and
// "…", from the files of the user, the settings and the command line alike.
TEST_F(UserFilesTest, LongTextsAreQuotedCutToFortyCharacters) {
  const std::string long_text(200'000, 'x');
  // An argument the system passes on (Linux takes 128 KiB at most).
  const std::string long_argument(100'000, 'x');
  const std::string shown = std::string(40, 'x') + "\xE2\x80\xA6";
  const std::string file = folder_.Path("file.csv");
  const std::string config = folder_.Path("config.ini");
  testing::WriteBytes(
      config, "[MAIN]\r\nCountLogfiles=" + std::string(2000, 'x') +
                  "\r\n[REPORT]\r\nBillingStart=" + std::string(2000, 'x') +
                  "\r\n");
  testing::WriteBytes(Csv(), "Date;Value\r\n2024-01-01;100.00\r\n");
  struct Case {
    const char* name;
    std::string file_bytes;  // of |file|
    std::vector<std::string> args;
    int exit_code;
    std::string message;  // the first line of the standard error
  };
  const Case cases[] = {
      {"a tariff's price",
       "From;Price\n2024-01-01;" + long_text + "\n",
       {"report", "--csv", Csv(), "--tariffs", file},
       2,
       file + ":2:2: '" + shown + "' is not a number"},
      {"a column's name of the tariffs",
       "From;" + long_text + "\n",
       {"report", "--csv", Csv(), "--tariffs", file},
       2,
       file + ":1:2: unknown column '" + shown + "'"},
      {"an event",
       "Date;Event\n2024-01-01;" + long_text + "\n",
       {"report", "--csv", Csv(), "--events", file},
       2,
       file + ":2:2: '" + shown +
           "' is no event (meter-change, ignore, correct or keep)"},
      {"a temperature",
       "Date;Temperature\n2024-01-01;" + long_text + "\n",
       {"report", "--csv", Csv(), "--temperatures", file},
       2,
       file + ":2:2: '" + shown + "' is not a number"},
      {"an imported date",
       long_text + ";1\n",
       {"import", "--readings", file, "--csv", Csv()},
       2,
       "torvalin-cli: " + file + ":1:1: '" + shown + "' is not a date"},
      {"an imported value",
       "2024-01-02;" + long_text + "\n",
       {"import", "--readings", file, "--csv", Csv()},
       2,
       "torvalin-cli: " + file + ":1:12: '" + shown + "' is not a number"},
      {"the day count of the settings",
       "",
       {"collect", "--config", config},
       1,
       "'" + shown + "' is not a valid integer value."},
      {"the billing start of the settings",
       "",
       {"report", "--config", config, "--csv", Csv()},
       2,
       "torvalin-cli: BillingStart in section [REPORT] of " + config +
           " needs a day MM-DD other than 02-29, not '" + shown + "'"},
      {"a date option",
       "",
       {"report", "--csv", Csv(), "--from", long_argument},
       2,
       "torvalin-cli: option --from needs a date yyyy-mm-dd, not '" + shown +
           "'"},
      {"an unknown option",
       "",
       {"report", "--" + long_argument},
       2,
       "torvalin-cli: unknown option '--" + std::string(38, 'x') +
           "\xE2\x80\xA6'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(file, c.file_bytes);
    const ProcessResult result = Run(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code);
    const std::string first_line = result.err.substr(0, result.err.find('\n'));
    if (first_line.size() < 1000) {
      EXPECT_EQ(first_line, c.message);
    } else {
      ADD_FAILURE() << "a message of " << first_line.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace torvalin
