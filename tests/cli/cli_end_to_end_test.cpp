// Runs the real torvalin-cli binary against a loopback server.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "collection/collection_run.h"
#include "collection/log_file_name.h"
#include "loopback/loopback_server.h"
#include "meter_log.h"
#include "platform/file_lock.h"
#include "platform/local_clock.h"
#include "support/meter_server.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

namespace fs = std::filesystem;
using testing::MeterServer;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::RunProcess;
using testing::TempFolder;

class CliEndToEndTest : public ::testing::Test {
 protected:
  ProcessResult Collect(const std::string& days,
                        std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"collect",
                                     "--url",
                                     server_.FolderUrl(),
                                     "--days",
                                     days,
                                     "--dir",
                                     (root_ / "logs").string() + "/",
                                     "--csv",
                                     csv().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProcess(TORVALIN_CLI_PATH, args);
  }

  fs::path csv() const { return root_ / "Values.csv"; }

  TempFolder folder_;
  const fs::path root_ = folder_.path();
  MeterServer server_;
};

TEST_F(CliEndToEndTest, FirstRunFetchesSecondRunFindsEveryDayPresent) {
  ProcessResult first = Collect("3");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(server_.targets().size(), 3u);
  for (const std::string& target : server_.targets()) {
    EXPECT_EQ(target.rfind("/fileserver/log/message/log_", 0), 0u) << target;
  }
  const std::string saved = ReadBytes(csv());
  EXPECT_EQ(first.out, saved);
  EXPECT_EQ(saved.substr(0, 12), "Date;Value\r\n");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 4);
  EXPECT_NE(saved.find(";12.50\r\n"), std::string::npos) << saved;
  EXPECT_EQ(std::count(first.err.begin(), first.err.end(), '\n'), 3);
  EXPECT_NE(first.err.find("  fetched  12.50\n"), std::string::npos)
      << first.err;

  // The first run's lock file stays, and holds up no later run.
  EXPECT_TRUE(fs::exists(root_ / "Values.csv.lock"));
  ProcessResult second = Collect("3");
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.err.find("waiting"), std::string::npos) << second.err;
  EXPECT_EQ(server_.targets().size(), 3u) << "nothing is fetched again";
  EXPECT_EQ(ReadBytes(csv()), saved);
  EXPECT_NE(second.err.find("  present\n"), std::string::npos);
  EXPECT_EQ(second.err.find("fetched"), std::string::npos);
}

// The simulated meter's log files on loopback, for the days before today.
class SimulatedMeter {
 public:
  explicit SimulatedMeter(int days)
      : days_(days), server_([this](loopback::Connection& connection) {
          Serve(connection);
        }) {}

  std::string FolderUrl() const {
    return server_.BaseUrl() + std::string(meter_sim::kLogFolder);
  }

 private:
  void Serve(loopback::Connection& connection) {
    const std::string head =
        connection.ReadRequestHead(std::chrono::seconds(5));
    const std::size_t space = head.find(' ');
    const std::string target =
        head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    const std::chrono::year_month_day today(SystemLocalClock().day);
    const meter_sim::Date date{
        static_cast<int>(today.year()),
        static_cast<int>(static_cast<unsigned>(today.month())),
        static_cast<int>(static_cast<unsigned>(today.day()))};
    const std::optional<std::string> log =
        meter_sim::LogForTarget(target, date, days_, 7);
    if (!log) {
      connection.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " +
                    std::to_string(log->size()) + "\r\n\r\n" + *log);
  }

  const int days_;
  loopback::LoopbackServer server_;
};

// A CSV file lost after a collection comes back, byte for byte, from the
// log files the collection left in the download folder.
TEST(CliImportTest, LogsRebuildTheCsvFileOfACollection) {
  SimulatedMeter meter(60);
  TempFolder folder;
  const std::string logs = folder.Path("logs") + "/";
  const std::string csv = folder.Path("Values.csv");
  ProcessResult collect = RunProcess(
      TORVALIN_CLI_PATH, {"collect", "--url", meter.FolderUrl(), "--days", "60",
                          "--dir", logs, "--csv", csv});
  ASSERT_EQ(collect.exit_code, 0) << collect.err;
  const std::string collected = ReadBytes(csv);
  ASSERT_EQ(std::count(collected.begin(), collected.end(), '\n'), 61);

  fs::remove(csv);
  ProcessResult import = RunProcess(
      TORVALIN_CLI_PATH, {"import", "--logs", "--dir", logs, "--csv", csv});
  ASSERT_EQ(import.exit_code, 0) << import.err;
  EXPECT_EQ(ReadBytes(csv), collected);
  EXPECT_EQ(import.out, collected);
  EXPECT_EQ(std::count(import.err.begin(), import.err.end(), '\n'), 60);
  EXPECT_EQ(std::regex_replace(collect.err, std::regex("  fetched  "),
                               "  imported  "),
            import.err);
}

// Runs on one CSV file take turns, or the one that saves last would drop
// the other's rows. The test plays a run that holds the file: collect says
// at once that it waits, asks the device nothing while it waits, and then
// finds the day that the other run saved.
TEST_F(CliEndToEndTest, RunWaitsForTheRunThatHoldsTheCsvFile) {
  auto other_run = std::make_unique<FileLock>(LockFilePath(csv().string()),
                                              std::function<void()>());
  ASSERT_TRUE(other_run->held());
  const std::string err_file = (root_ / "err.txt").string();
  std::atomic<bool> done{false};
  ProcessResult waiting;
  std::thread run([&] {
    waiting = RunProcess(
        TORVALIN_CLI_PATH,
        {"collect", "--url", server_.FolderUrl(), "--days", "2", "--dir",
         (root_ / "logs").string() + "/", "--csv", csv().string()},
        "", {}, err_file);
    done = true;
  });
  // Until the program has started and says that it waits.
  while (!done && ReadBytes(err_file).find('\n') == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(server_.targets().empty()) << "asked while the other ran";
  const std::string yesterday = DateText(DaysBefore(SystemLocalClock().day, 1));
  const std::string saved = "Date;Value\r\n" + yesterday + ";10.00\r\n";
  testing::WriteBytes(csv(), saved);
  other_run.reset();
  run.join();

  ASSERT_EQ(waiting.exit_code, 0) << waiting.err;
  const std::string line =
      "waiting for the other run on " + csv().string() + " to end\n";
  EXPECT_EQ(waiting.err.substr(0, line.size()), line);
  EXPECT_NE(waiting.err.find(yesterday + "  present\n"), std::string::npos)
      << waiting.err;
  EXPECT_EQ(server_.targets().size(), 1u);
  EXPECT_EQ(ReadBytes(csv()).substr(0, saved.size()), saved);
}

TEST_F(CliEndToEndTest, DayCountGoesThroughTheStrictConversion) {
  ProcessResult leading_blank = Collect(" 2");
  EXPECT_EQ(leading_blank.exit_code, 0) << leading_blank.err;
  EXPECT_EQ(server_.targets().size(), 2u);

  // A count given as --days that the run could not convert is bad usage.
  fs::remove(csv());
  ProcessResult trailing_blank = Collect("30 ");
  EXPECT_EQ(trailing_blank.exit_code, 2);
  EXPECT_EQ(trailing_blank.err,
            "torvalin-cli: option --days needs a whole number of days, not "
            "'30 '\nTry 'torvalin-cli collect --help'.\n");
  EXPECT_EQ(trailing_blank.out, "");
  EXPECT_FALSE(fs::exists(csv())) << "a refused run writes no CSV file";
  EXPECT_EQ(server_.targets().size(), 2u);
}

TEST_F(CliEndToEndTest, QuietPrintsNothingButAFailure) {
  ProcessResult ok = Collect("1", {"--quiet"});
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(ok.err, "");
  EXPECT_TRUE(fs::exists(csv()));

  ProcessResult failed = Collect("abc", {"--quiet"});
  EXPECT_EQ(failed.exit_code, 2);
  EXPECT_EQ(failed.err,
            "torvalin-cli: option --days needs a whole number of days, not "
            "'abc'\nTry 'torvalin-cli collect --help'.\n");
}

TEST_F(CliEndToEndTest, SaveFailureIsReportedAsTheErrorBoxWouldShowIt) {
  fs::create_directories(root_ / "folder.csv");
  ProcessResult result = RunProcess(
      TORVALIN_CLI_PATH, {"collect", "--url", server_.FolderUrl(), "--days",
                          "0", "--dir", (root_ / "logs").string() + "/",
                          "--csv", (root_ / "folder.csv").string()});
  EXPECT_EQ(result.exit_code, 1);
  const std::string prefix =
      "Cannot create file \"" + (root_ / "folder.csv").string() + "\". ";
  EXPECT_EQ(result.err.rfind(prefix, 0), 0u) << result.err;
  // strerror's text ends in a letter, so a full stop follows it.
  EXPECT_EQ(result.err.substr(result.err.size() - 2), ".\n");
  EXPECT_NE(result.err.substr(result.err.size() - 3), "..\n");
}

TEST_F(CliEndToEndTest, CtrlZInTheCsvFileIsKeptWithEveryLineAfterIt) {
  // Byte 26 would end a log file; in the CSV file it is an ordinary
  // byte, and the rows after it are as present as those before.
  const std::string before = "Date;Value\r\n2000-01-01;1.00\r\n\x1A\r\n";
  ASSERT_EQ(Collect("2").exit_code, 0);
  const std::string rows = ReadBytes(csv()).substr(12);  // after the header
  const std::string held = before + rows + "note\x1Aline\r\n";
  testing::WriteBytes(csv(), held);

  ProcessResult again = Collect("2");
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(server_.targets().size(), 2u) << "the rows after it count";
  EXPECT_EQ(ReadBytes(csv()), held);
}

#ifndef _WIN32
TEST_F(CliEndToEndTest, OutputThatCannotBeWrittenIsExitOne) {
  // The shell sends the program's standard output to a full disk.
  const std::string report_csv =
      folder_.Write("Report.csv", "2024-03-01;1\r\n2024-03-02;2\r\n");
  const std::vector<std::string> command_lines[] = {
      {"collect", "--url", server_.FolderUrl(), "--days", "1", "--dir",
       (root_ / "logs").string() + "/", "--csv", csv().string()},
      {"report", "--config", folder_.Path("none.ini"), "--csv", report_csv},
      {"--version"},
  };
  for (const std::vector<std::string>& args : command_lines) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> shell_args = {"-c",
                                           "exec \"$0\" \"$@\" > /dev/full"};
    for (const std::string& word : testing::CommandFor(TORVALIN_CLI_PATH)) {
      shell_args.push_back(word);
    }
    shell_args.insert(shell_args.end(), args.begin(), args.end());
    ProcessResult result = RunProcess("/bin/sh", shell_args);
    EXPECT_EQ(result.exit_code, 1);
    // collect's progress lines come first; the message is the last line.
    const size_t last_line =
        result.err.rfind('\n', result.err.size() - 2) + 1;  // 0 when alone
    EXPECT_EQ(result.err.substr(last_line), "Stream write error.\n")
        << result.err;
  }
}
#endif

// A day whose value does not convert fails with its message on its line,
// and the run goes on, saves, and ends with the first such message and
// exit 1. Failed downloads alone say why on their line and exit 0. Either
// way a run whose every day failed says so once, with the first reason.
TEST(CliDayFailureTest, BadValueIsExitOneAndAFailedDownloadIsNot) {
  TempFolder folder;
  MeterServer bad("10:00:00.000 Value: nan Error: no error\r\n");
  const std::string first_file =
      LogFileName(DaysBefore(SystemLocalClock().day, 2));
  const std::string not_a_url =
      "not a URL that starts with http:// or https:// and a host";
  struct Case {
    const char* name;
    std::string url;
    int exit_code;
    std::string day_line_end;  // after the date
    std::string last_lines;    // after the days' lines
    std::string out;
    std::size_t log_files;  // kept in the download folder
  };
  const Case cases[] = {
      {"bad value", bad.FolderUrl(), 1,
       "  failed  'nan' is not a valid floating point value",
       "all 2 days tried failed, the first: 'nan' is not a valid floating "
       "point value (" +
           bad.FolderUrl() + first_file +
           ")\n'nan' is not a valid floating point value.\n",
       "", 2},
      {"failed download", "ftp://127.0.0.1/", 0, "  failed  " + not_a_url,
       "all 2 days tried failed, the first: " + not_a_url +
           " (ftp://127.0.0.1/" + first_file + ")\n",
       "Date;Value\r\n", 0},
  };
  const std::regex date("\\d{4}-\\d{2}-\\d{2}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder.Path("logs"));
    ProcessResult result =
        RunProcess(TORVALIN_CLI_PATH,
                   {"collect", "--url", c.url, "--days", "2", "--dir",
                    folder.Path("logs/"), "--csv", folder.Path("Values.csv")});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.out, c.out);
    std::string rest = result.err;
    for (int day = 0; day < 2; ++day) {
      const size_t end = rest.find('\n');
      ASSERT_NE(end, std::string::npos) << result.err;
      const std::string line = rest.substr(0, end);
      rest.erase(0, end + 1);
      ASSERT_GE(line.size(), 10u) << line;
      EXPECT_TRUE(std::regex_match(line.substr(0, 10), date)) << line;
      EXPECT_EQ(line.substr(10), c.day_line_end);
    }
    EXPECT_EQ(rest, c.last_lines);
    // Saved in both cases, without a row for either day.
    EXPECT_EQ(ReadBytes(folder.Path("Values.csv")), "Date;Value\r\n");
    std::error_code no_folder;
    const auto logs = fs::directory_iterator(folder.Path("logs"), no_folder);
    EXPECT_EQ(
        static_cast<std::size_t>(std::distance(logs, fs::directory_iterator())),
        c.log_files);
  }
  EXPECT_EQ(bad.targets().size(), 2u);
}

#ifdef TORVALIN_TEST_LOCALES
// Under the user's comma locale the device's "." becomes ",": values are
// written with "," and a bad one is named as the user would type it.
TEST(CliLocaleTest, CommaLocaleWritesAndReadsTheComma) {
  const std::vector<std::string> comma = {"LC_ALL=de_DE.UTF-8",
                                          "LOCPATH=" TORVALIN_TEST_LOCALES};
  TempFolder folder;
  MeterServer good;
  ProcessResult ok =
      RunProcess(TORVALIN_CLI_PATH,
                 {"collect", "--url", good.FolderUrl(), "--days", "1", "--dir",
                  folder.Path("logs/"), "--csv", folder.Path("Values.csv")},
                 "", comma);
  ASSERT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_NE(ok.out.find(";12,50\r\n"), std::string::npos) << ok.out;

  MeterServer bad("10:00:00.000 Value: 12.3abc Error: no error\n");
  ProcessResult failed =
      RunProcess(TORVALIN_CLI_PATH,
                 {"collect", "--url", bad.FolderUrl(), "--days", "2", "--dir",
                  folder.Path("logs/"), "--csv", folder.Path("Other.csv")},
                 "", comma);
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_NE(failed.err.find("'12,3abc' is not a valid floating point value.\n"),
            std::string::npos)
      << failed.err;
  // Saved after the run, without a row for either bad day.
  EXPECT_EQ(ReadBytes(folder.Path("Other.csv")), "Date;Value\r\n");
}

// ps_AF writes U+066B, two bytes in UTF-8, as its decimal separator: the
// rows hold it whole, between the right digits.
TEST(CliLocaleTest, MultiByteSeparatorLocaleWritesItWhole) {
  const std::vector<std::string> arabic = {"LC_ALL=ps_AF.UTF-8",
                                           "LOCPATH=" TORVALIN_TEST_LOCALES};
  TempFolder folder;
  MeterServer meter("10:00:00.000 Value: 1234.5678 Error: no error\r\n");
  const std::vector<std::string> args = {"collect",
                                         "--url",
                                         meter.FolderUrl(),
                                         "--days",
                                         "2",
                                         "--dir",
                                         folder.Path("logs/"),
                                         "--csv",
                                         folder.Path("Values.csv")};
  ProcessResult first = RunProcess(TORVALIN_CLI_PATH, args, "", arabic);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::string saved = ReadBytes(folder.Path("Values.csv"));
  const std::string row =
      std::string(R"(\d{4}-\d\d-\d\d;1234)") + "\xD9\xAB" + "57\r\n";
  const std::regex rows("Date;Value\r\n(" + row + "){2}");
  EXPECT_TRUE(std::regex_match(saved, rows)) << saved;

  // The next run reads those rows back and fetches nothing again.
  ProcessResult second = RunProcess(TORVALIN_CLI_PATH, args, "", arabic);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(meter.targets().size(), 2u);
  EXPECT_EQ(ReadBytes(folder.Path("Values.csv")), saved);
}
#endif

TEST(CliUsageTest, HelpVersionAndBadUsage) {
  ProcessResult help = RunProcess(TORVALIN_CLI_PATH, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: torvalin-cli collect", 0), 0u);

  ProcessResult version = RunProcess(TORVALIN_CLI_PATH, {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "torvalin-cli " TORVALIN_VERSION "\n");

  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"collect", "--bogus"},
                                               {"fetch"},
                                               {"settings", "--quiet"}}) {
    ProcessResult bad = RunProcess(TORVALIN_CLI_PATH, args);
    EXPECT_EQ(bad.exit_code, 2);
    // The message and where the usage is, not the usage itself.
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 2) << bad.err;
    EXPECT_TRUE(bad.err.ends_with(" --help'.\n")) << bad.err;
    EXPECT_EQ(bad.out, "");
  }
}

}  // namespace
}  // namespace torvalin
