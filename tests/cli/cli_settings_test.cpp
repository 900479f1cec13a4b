// torvalin-cli taking its settings from "config.ini" beside its executable,
// from the user's configuration folder or from --config, with the URL
// pointing at a loopback server.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
using testing::WriteBytes;

// The reason `settings` gives for a file beside the program; Windows keeps
// the file there whatever the folder.
std::string BesideTheProgram([[maybe_unused]] const std::string& why) {
#ifdef _WIN32
  return "  (beside the program)\n";
#else
  return "  (beside the program, " + why + ")\n";
#endif
}

class CliSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "elsewhere");
    // A copy of the program in a folder of its own, so "config.ini" beside
    // it is this test's.
    fs::copy_file(TORVALIN_CLI_PATH, cli_);
  }

  std::string Ini(const std::string& days) const {
    return "[MAIN]\r\nURL=" + server_.FolderUrl() +
           "\r\nCountLogfiles=" + days +
           "\r\nLog=" + (root_ / "logs").string() +
           "/\r\nCsvFile=" + (root_ / "Values.csv").string() + "\r\n";
  }

  TempFolder folder_;
  const fs::path root_ = folder_.path();
  const fs::path cli_ = root_ / "bin" / testing::ExecutableName("torvalin-cli");
  MeterServer server_;
};

TEST_F(CliSettingsTest, CollectWithoutOptionsUsesConfigBesideTheProgram) {
  const std::string ini = Ini("2");
  WriteBytes(root_ / "bin" / "config.ini", ini);
  // A config.ini in the working folder plays no part.
  WriteBytes(root_ / "elsewhere" / "config.ini", "[MAIN]\r\nURL=ftp://x/\r\n");

  ProcessResult result =
      RunProcess(cli_.string(), {"collect"}, (root_ / "elsewhere").string());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(server_.targets().size(), 2u);
  EXPECT_EQ(ReadBytes(root_ / "Values.csv"), result.out);
  EXPECT_EQ(ReadBytes(root_ / "bin" / "config.ini"), ini)
      << "the command line never writes the settings file";
}

TEST_F(CliSettingsTest, OptionsWinOverTheFile) {
  WriteBytes(root_ / "bin" / "config.ini", Ini("abc"));
  ProcessResult result = RunProcess(cli_.string(), {"collect", "--days", "1"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(server_.targets().size(), 1u);
}

TEST_F(CliSettingsTest, ConfigOptionNamesAnotherFile) {
  WriteBytes(root_ / "bin" / "config.ini", Ini("abc"));
  WriteBytes(root_ / "other.ini", Ini("3"));
  ProcessResult result = RunProcess(
      cli_.string(), {"collect", "--config", (root_ / "other.ini").string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(server_.targets().size(), 3u);

  // A count from the file goes through the same strict conversion.
  ProcessResult failed = RunProcess(cli_.string(), {"collect"});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.err, "'abc' is not a valid integer value.\n");
}

TEST_F(CliSettingsTest, SettingsCommandTellsWhereEachValueComesFrom) {
  WriteBytes(root_ / "bin" / "config.ini",
             "; written by hand\r\n[main]\r\nurl=" + server_.FolderUrl() +
                 "\r\nCountLogfiles=\r\n");
  ProcessResult result =
      RunProcess(cli_.string(), {"settings", "--csv", "/data/gas.csv"});
  // An empty count is listed as it stands, and told as wrong, as a run
  // would refuse it.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(
      result.err.find("torvalin-cli: CountLogfiles in section [MAIN] of " +
                      (root_ / "bin" / "config.ini").string() +
                      " needs a whole number of days, not ''\n"),
      std::string::npos)
      << result.err;
  const std::string expected_head =
      "settings file: " + (root_ / "bin" / "config.ini").string() +
      BesideTheProgram("where it exists") + "URL=" + server_.FolderUrl() +
      "  (file)\n" + "CountLogfiles=  (file)\n";
  EXPECT_EQ(result.out.substr(0, expected_head.size()), expected_head);
  EXPECT_NE(result.out.find("\nLog="), std::string::npos);
#ifdef _WIN32
  EXPECT_NE(result.out.find("\nLog=C:\\Temp\\Gas\\  (default)\n"),
            std::string::npos)
#else
  EXPECT_NE(result.out.find("/Gas/  (default)\n"), std::string::npos)
#endif
      << result.out;
  EXPECT_NE(result.out.find("\nCsvFile=/data/gas.csv  (option)\n"),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(server_.targets().empty());
}

TEST_F(CliSettingsTest, SettingsCommandTellsWhereStaleAfterComesFrom) {
  struct Case {
    std::string file;  // the settings file's text
    std::vector<std::string> options;
    std::string line;
  };
  const Case cases[] = {
      {"[MAIN]\r\n", {}, "\nStaleAfter=  (default; no check)\n"},
      {"[COLLECT]\r\nStaleAfter=7\r\n", {}, "\nStaleAfter=7  (file)\n"},
      {"[COLLECT]\r\nStaleAfter=7\r\n",
       {"--stale-after", "3"},
       "\nStaleAfter=3  (option)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteBytes(root_ / "bin" / "config.ini", c.file);
    std::vector<std::string> args = {"settings"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProcessResult result = RunProcess(cli_.string(), args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // After the run's four settings.
    const std::size_t csv_file = result.out.find("\nCsvFile=");
    ASSERT_NE(csv_file, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(c.line), result.out.find('\n', csv_file + 1))
        << result.out;
  }
}

TEST_F(CliSettingsTest, SettingsCommandTellsWhereTheReportsFilesComeFrom) {
  const std::string csv = (root_ / "Gas.csv").string();
  const std::string beside = (root_ / "Tariffs.csv").string();
  const std::string events_beside = (root_ / "Events.csv").string();
  WriteBytes(root_ / "bin" / "config.ini",
             "[REPORT]\r\nBillingStart=09-01\r\n");
  ProcessResult absent = RunProcess(cli_.string(), {"settings", "--csv", csv});
  ASSERT_EQ(absent.exit_code, 0) << absent.err;
  EXPECT_NE(
      absent.out.find("\nTariffs=" + beside +
                      "  (default; not there: no tariffs)\n"
                      "BillingStart=09-01  (file)\n"
                      "Temperatures=  (default; none)\n"
                      "HeatingLimit=15  (default)\n"
                      "Events=" +
                      events_beside + "  (default; not there: no events)\n"),
      std::string::npos)
      << absent.out;

  WriteBytes(root_ / "Tariffs.csv", "From;Price\n2024-01-01;0,1\n");
  WriteBytes(root_ / "Events.csv", "Date;Event\n2024-01-01;ignore\n");
  ProcessResult found = RunProcess(cli_.string(), {"settings", "--csv", csv});
  EXPECT_NE(found.out.find("\nTariffs=" + beside + "  (default)\n"),
            std::string::npos)
      << found.out;
  EXPECT_NE(found.out.find("\nEvents=" + events_beside + "  (default)\n"),
            std::string::npos)
      << found.out;

  WriteBytes(root_ / "bin" / "config.ini",
             "[REPORT]\r\nEvents=/data/stored.csv\r\n");
  ProcessResult stored = RunProcess(cli_.string(), {"settings", "--csv", csv});
  EXPECT_NE(stored.out.find("\nEvents=/data/stored.csv  (file)\n"),
            std::string::npos)
      << stored.out;

  ProcessResult option = RunProcess(
      cli_.string(),
      {"settings", "--csv", csv, "--tariffs", "/data/t.csv", "--billing-start",
       "04-01", "--temperatures", "/data/w.csv", "--events", "/data/e.csv"});
  EXPECT_NE(option.out.find("\nTariffs=/data/t.csv  (option)\n"
                            "BillingStart=04-01  (option)\n"
                            "Temperatures=/data/w.csv  (option)\n"
                            "HeatingLimit=15  (default)\n"
                            "Events=/data/e.csv  (option)\n"),
            std::string::npos)
      << option.out;
}

// The report's amounts and the server's keys are listed too, after the
// report's files; a token only as set, never its value.
TEST_F(CliSettingsTest, SettingsCommandListsTheAmountsAndTheServersKeys) {
  struct Case {
    std::string file;  // the settings file's text
    std::string amounts;
    std::string serve;
    // 1 where serve would refuse the token: in a settings file others may
    // read, or from a file that is not there.
    int status;
  };
  const std::string secret = "abcdefghijklmnopqrstuvwxyz";
  // Windows files take the permissions of the user's own profile.
#ifdef _WIN32
  constexpr int kOthersMayReadStatus = 0;
#else
  constexpr int kOthersMayReadStatus = 1;
#endif
  const Case cases[] = {
      {"[MAIN]\r\n",
       "\nFactor=  (default; none)\nPrice=  (default; none)\nTariffs=",
       "\nListen=127.0.0.1:8080  (default)\nTokenFile=  (default; none)\n"
       "Token=  (default; none)\nCollectAt=  (default; none)\n"
       "Language=  (default; none: the browser's)\n",
       0},
      {"[REPORT]\r\nFactor=10.5\r\nPrice=0\r\n[SERVE]\r\nListen=0.0.0.0:80"
       "\r\nToken=" +
           secret + "\r\nCollectAt=06:00\r\nLanguage=de\r\n",
       "\nFactor=10.5  (file)\nPrice=0  (file)\nTariffs=",
       "\nListen=0.0.0.0:80  (file)\nTokenFile=  (default; none)\n"
       "Token=(set)  (file)\nCollectAt=06:00  (file)\nLanguage=de  (file)\n",
       kOthersMayReadStatus},
      {"[SERVE]\r\nToken=" + secret + "\r\nTokenFile=/etc/token\r\n",
       "\nFactor=  (default; none)\nPrice=  (default; none)\nTariffs=",
       "\nTokenFile=/etc/token  (file)\n"
       "Token=(set, from /etc/token)  (file)\nCollectAt=  (default; none)\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteBytes(root_ / "bin" / "config.ini", c.file);
    ProcessResult result = RunProcess(cli_.string(), {"settings"});
    ASSERT_EQ(result.exit_code, c.status) << result.err;
    const std::size_t amounts = result.out.find(c.amounts);
    EXPECT_EQ(amounts,
              result.out.find('\n', result.out.find("\nStaleAfter=") + 1))
        << result.out;
    const std::size_t serve = result.out.find(c.serve);
    ASSERT_NE(serve, std::string::npos) << result.out;
    EXPECT_GT(serve, result.out.find("\nEvents=")) << result.out;
    EXPECT_EQ(result.out.find(secret), std::string::npos) << result.out;
  }
}

// The units of the report's figures, after its files and before the
// server's keys.
TEST_F(CliSettingsTest, SettingsCommandListsTheUnitAndTheCurrency) {
  struct Case {
    std::string file;  // the settings file's text
    std::string listed;
  };
  const Case cases[] = {
      {"[MAIN]\r\n", "\nUnit=m³  (default)\nCurrency=EUR  (default)\nListen="},
      {"[REPORT]\r\nUnit=ft³\r\nCurrency=GBP\r\n",
       "\nUnit=ft³  (file)\nCurrency=GBP  (file)\nListen="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteBytes(root_ / "bin" / "config.ini", c.file);
    ProcessResult result = RunProcess(cli_.string(), {"settings"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::size_t listed = result.out.find(c.listed);
    ASSERT_NE(listed, std::string::npos) << result.out;
    EXPECT_GT(listed, result.out.find("\nEvents=")) << result.out;
  }
}

#ifndef _WIN32
// A named pipe in place of "config.ini" held every command for ever in its
// read. It is no file to read: the commands go on with the defaults, and
// `settings` says why they are defaults. `timeout` ends a command that
// waits after all.
TEST_F(CliSettingsTest, SettingsFileThatIsNoRegularFileIsNotRead) {
  const fs::path pipe = root_ / "bin" / "config.ini";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The program under `timeout` (and the emulator where there is one).
  const auto timed = [&](const std::vector<std::string>& args) {
    std::vector<std::string> command = {"60"};
    for (const std::string& word : testing::CommandFor(cli_.string())) {
      command.push_back(word);
    }
    command.insert(command.end(), args.begin(), args.end());
    return RunProcess("/usr/bin/timeout", command);
  };

  ProcessResult settings = timed({"settings"});
  ASSERT_EQ(settings.exit_code, 0) << settings.err;
  EXPECT_NE(settings.out.find("\nsettings file cannot be read: Not a regular "
                              "file; the defaults stand in for its values\n"),
            std::string::npos)
      << settings.out;
  EXPECT_NE(settings.out.find("CountLogfiles=30  (default)\n"),
            std::string::npos);

  const fs::path csv = root_ / "Values.csv";
  WriteBytes(csv, "Date;Value\r\n2024-03-01;10.00\r\n2024-03-02;12.00\r\n");
  ProcessResult report = timed({"report", "--csv", csv.string()});
  EXPECT_EQ(report.exit_code, 0) << report.err;

  struct stat status;
  ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_TRUE(server_.targets().empty());
}
#endif

// A settings file beyond 16 MB (a link to a huge file, say) is no settings
// file: reading it would take the memory. Every command that reads it ends
// with the message, before any exchange.
TEST_F(CliSettingsTest, SettingsFileLargerThan16MBEndsTheCommand) {
  const fs::path ini = root_ / "bin" / "config.ini";
  WriteBytes(ini, Ini("2"));
  fs::resize_file(ini, 16 * 1024 * 1024 + 1);
  for (const char* command : {"settings", "collect", "report"}) {
    ProcessResult result = RunProcess(cli_.string(), {command});
    EXPECT_EQ(result.exit_code, 1) << command;
    EXPECT_EQ(result.err, "Unable to read " + ini.string() +
                              ": the file is larger than 16 MB.\n")
        << command;
  }
  EXPECT_TRUE(server_.targets().empty());
}

TEST_F(CliSettingsTest, MissingFileGivesDefaultsAndIsNotCreated) {
  ProcessResult result = RunProcess(cli_.string(), {"settings"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1),
            "settings file: " + (root_ / "bin" / "config.ini").string() +
                BesideTheProgram("whose folder is writable"));
  EXPECT_NE(result.out.find("CountLogfiles=30  (default)\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "bin" / "config.ini"));
}

// An installed copy, in a folder the user cannot write to, uses the file in
// the user's configuration folder; --config still wins over it.
TEST_F(CliSettingsTest, ProgramInAReadOnlyFolderUsesTheUsersFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps the settings beside the program";
#else
  fs::create_directories(root_ / "xdg" / "torvalin");
  WriteBytes(root_ / "xdg" / "torvalin" / "config.ini", Ini("2"));
  chmod((root_ / "bin").c_str(), S_IRUSR | S_IXUSR);
  if (std::ofstream(root_ / "bin" / "probe").is_open()) {
    GTEST_SKIP() << "permission bits do not stop this user from writing";
  }
  const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" +
                                                (root_ / "xdg").string()};

  ProcessResult shown =
      RunProcess(cli_.string(), {"settings"}, "", environment);
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(
      shown.out.substr(0, shown.out.find('\n') + 1),
      "settings file: " + (root_ / "xdg" / "torvalin" / "config.ini").string() +
          "  (the user's, as the program's folder is not writable)\n");

  ProcessResult collected =
      RunProcess(cli_.string(), {"collect", "--quiet"}, "", environment);
  ASSERT_EQ(collected.exit_code, 0) << collected.err;
  EXPECT_EQ(server_.targets().size(), 2u);

  WriteBytes(root_ / "other.ini", Ini("1"));
  ProcessResult overridden = RunProcess(
      cli_.string(), {"settings", "--config", (root_ / "other.ini").string()},
      "", environment);
  EXPECT_EQ(overridden.out.substr(0, overridden.out.find('\n') + 1),
            "settings file: " + (root_ / "other.ini").string() +
                "  (given by --config)\n");
#endif
}

#ifdef TORVALIN_UNSHARE
// Without its own path (/proc hidden in a mount namespace of its own) the
// program cannot tell which settings file to read: each command says so
// and fails the run instead of aborting.
TEST(CliSettingsFailureTest, AnUnknownProgramPathIsTheRunsFailure) {
  const std::string hide_proc = "mount -t tmpfs none /proc";
  ProcessResult probe =
      RunProcess(TORVALIN_UNSHARE, {"-rm", "/bin/sh", "-c", hide_proc});
  if (probe.exit_code != 0) {
    GTEST_SKIP() << "cannot make a mount namespace here: " << probe.err;
  }
  const std::string prefix =
      "Cannot determine the path of the executable file: ";
  for (const char* command : {"collect", "settings", "report"}) {
    SCOPED_TRACE(command);
    ProcessResult result =
        RunProcess(TORVALIN_UNSHARE,
                   {"-rm", "/bin/sh", "-c", hide_proc + "; exec \"$0\" \"$1\"",
                    TORVALIN_CLI_PATH, command});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    ASSERT_EQ(result.err.rfind(prefix, 0), 0u) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_EQ(result.err.substr(result.err.size() - 2), ".\n");
    EXPECT_EQ(result.out, "");
  }
}
#endif

}  // namespace
}  // namespace torvalin
