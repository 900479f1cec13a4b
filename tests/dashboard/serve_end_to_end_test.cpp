// torvalin-cli serve as a user starts it, on a loopback port: the page, the
// report as JSON byte for byte as `report --format json` prints it, the
// refusals at the start, and the end on SIGTERM.
#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_process.h"
#include "support/temp_folder.h"

namespace torvalin::testing {
namespace {

// Readings over two years, with a ledger: enough for every tab.
std::string CsvFile() {
  // The result has 48 readings, two a month, from 2023-01-01 to 2024-12-15, with a semicolon
  // between the columns.
  std::string text = "Date;Value\r\n";
  double value = 1000;
  for (int month = 0; month < 24; ++month) {
    // Integer division moves to the next year at month 12: month 13 gives 2024 and, by month % 12
    // + 1, February.
    const int year = 2023 + month / 12;
    for (int day : {1, 15}) {
      char line[40];
      std::snprintf(line, sizeof line, "%04d-%02d-%02d;%.2f\r\n", year,
                    month % 12 + 1, day, value);
      text += line;
      // Readings from January to March and in November and December raise the value by 100.50, the
      // others by 45.50, so periods differ and the meter never runs backwards. The second reading
      // is therefore 1100.50.
      value += 40.5 + (month % 12 < 3 || month % 12 > 9 ? 60 : 5);
    }
  }
  return text;
}

// Runs a serve process in the background against files in a temporary folder. Serve starts it and
// learns its port, StopServing ends it and gives its result, and TearDown stops what a test left
// running, also after a failed assertion. There is one stopper and one future, so a test has one
// server at a time.
class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    csv_ = folder_.Write("Values.csv", CsvFile());
    // Its path is neither kept nor passed to a command; the file only lies beside Values.csv.
    folder_.Write("Tariffs.csv",
                  "From;Factor;Price\r\n2023-01-01;10.5;0.12\r\n"
                  "2024-01-01;10.4;0.1\r\n");
    config_ = folder_.Write("config.ini", "[MAIN]\r\nCountLogfiles=0\r\n");
  }

  // Starts `serve` with |args| (and |environment|) and gives its address
  // once it listens.
  std::string Serve(std::vector<std::string> args,
                    std::vector<std::string> environment = {}) {
    // Put in front, so that the test's own options follow the common ones.
    args.insert(args.begin(), {"serve", "--config", config_, "--csv", csv_});
    err_file_ = folder_.Path("serve.err");
    // RunProcess gives its result when the process has ended, so it gets a thread of its own. The
    // lambda copies args and environment because Serve returns while the process is still running.
    run_ = std::async(std::launch::async, [this, args, environment] {
      return RunProcess(TORVALIN_CLI_PATH, args, "", environment, err_file_,
                        &stopper_);
    });
    // Group 1 is the address with its final slash, group 2 the port. The line break belongs to the
    // pattern, so a line only half written does not match yet.
    const std::regex first("^listening on (http://[^\n]+:(\\d+)/)\n");
    // 600 rounds of 50 ms give the process about 30 seconds.
    for (int i = 0; i < 600; ++i) {
      const std::string err = ReadBytes(err_file_);
      std::smatch match;
      if (std::regex_search(err, match, first)) {
        port_ = std::stoi(match[2]);
        return match[1];
      }
      // This is the pause between two reads, and it also notices a process that has already ended
      // and will never listen.
      if (run_.wait_for(std::chrono::milliseconds(50)) ==
          std::future_status::ready) {
        break;
      }
    }
    // ADD_FAILURE marks the test as failed but does not leave it. The empty address, and port_
    // still at 0, let the caller stop with an ASSERT.
    ADD_FAILURE() << "serve did not listen: " << ReadBytes(err_file_);
    return "";
  }

  // A file of |bytes| that its owner alone may read.
  std::string PrivateFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.Write(name, bytes);
    // Without perm_options the given bits replace the old mode, so group and others lose whatever
    // access they had.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    return path;
  }

  ProcessResult StopServing() {
    stopper_.Stop();
    // get() waits for the process to end and leaves run_ without a state. This may therefore be
    // called once per Serve, and TearDown then skips it.
    return run_.get();
  }

  void TearDown() override {
    // The future of std::async blocks in its destructor until the task is done, so a server not
    // stopped here would keep the test from ending.
    if (run_.valid()) StopServing();
  }

  TempFolder folder_;
  std::string csv_;
  std::string config_;
  std::string err_file_;
  // The background thread uses it by address. It is declared before run_ and so destroyed after
  // it, as is folder_.
  ProcessStopper stopper_;
  std::future<ProcessResult> run_;
  // Stays 0 until Serve has read the real port from the process.
  int port_ = 0;
};

TEST_F(ServeTest, ServesThePageAndTheReportAsTheReportCommandPrintsIt) {
  const std::string url = Serve({"--listen", "127.0.0.1:0"});
  ASSERT_FALSE(url.empty());
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(60, 0);

  const auto page = client.Get("/");
  // The result is false when no response came, so this check has to precede any use of status or
  // body.
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // These are plain text fragments, with attribute order and quotes, so a change in the markup
  // shows up here. The one with data-from stops before the value, which is left open.
  for (const char* part :
       {"<nav id=\"tabs\"",
        "<figure id=\"chart\"><div class=\"chart-scroll\"><svg ",
        "<table id=\"periods\" data-from=\"", "<section id=\"summary\">",
        "<section id=\"last-collection\">",
        "<form id=\"collect\" method=\"post\" action=\"/collect\">",
        "<pre id=\"collect-log\">", ">Collect now</button>"}) {
    EXPECT_NE(page->body.find(part), std::string::npos) << part;
  }

  struct Case {
    std::string query;
    std::vector<std::string> options;
  };
  // Query and options of a row must ask for the same thing, with compare=1 standing for the bare
  // --compare; a new row needs both.
  const Case cases[] = {
      {"", {}},
      {"?by=day&from=2024-01-15&to=2024-02-10",
       {"--by", "day", "--from", "2024-01-15", "--to", "2024-02-10"}},
      {"?by=bill&compare=1", {"--by", "bill", "--compare"}},
      {"?by=week&from=2024-11-01&forecast=1",
       {"--by", "week", "--from", "2024-11-01", "--forecast"}},
      {"?by=year&compare=1&forecast=1",
       {"--by", "year", "--compare", "--forecast"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"report", "--config", config_, "--csv",
                                     csv_,     "--format", "json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Runs beside the server and on the same two files, so both commands start from the same
    // readings.
    const ProcessResult report = RunProcess(TORVALIN_CLI_PATH, args);
    ASSERT_EQ(report.exit_code, 0) << report.err;
    const auto answer = client.Get("/api/report" + c.query);
    ASSERT_TRUE(answer) << c.query;
    EXPECT_EQ(answer->status, 200) << c.query;
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(answer->body, report.out) << c.query;
  }

  // Stopped here and not left to TearDown, because the exit code and the last line of stderr are
  // known only once the process has ended.
  const ProcessResult served = StopServing();
#ifndef _WIN32
  // Windows has no SIGTERM for another process to send: the test ends it.
  EXPECT_EQ(served.exit_code, 0) << served.err;
  EXPECT_TRUE(served.err.ends_with("stopping\n")) << served.err;
#endif
}

TEST_F(ServeTest, RefusesToStartWithABadAddressTokenOrCollectAt) {
  // The token has 12 characters, below the minimum of 16. The file is named just short, so a
  // message that quotes its path does not trip the search for short-secret below.
  const std::string short_token = PrivateFile("short", "short-secret\n");
  // A name that begins as a loopback address does but is none; its label
  // of 64 characters is refused before any query leaves the machine.
  const std::string not_loopback =
      "127.0.0.1." + std::string(64, 'a') + ".example";
  struct Case {
    std::vector<std::string> args;
    std::string settings;  // the [SERVE] section's lines
    // Part of the expected stderr, looked up with find. For the unresolvable name it ends at the
    // bracket, which leaves the reason inside open.
    std::string message;
  };
  // In the rows without args the settings file alone brings about the refusal. The token on the
  // command line is tried in both spellings, as a separate argument and after an equals sign.
  const Case cases[] = {
      {{"--listen", "0.0.0.0:0"}, "", "needs a token"},
      {{"--listen", "0.0.0.0:0", "--token-file", short_token},
       "",
       "the token needs at least 16 characters"},
      {{"--listen", "0.0.0.0:0", "--token", "short-secret"},
       "",
       "option --token is refused: every user of this machine could read "
       "the token in the process list; put it in a file only you may read "
       "and give --token-file FILE or [SERVE] TokenFile"},
      {{"--token=short-secret"}, "", "option --token is refused"},
      {{"--listen", not_loopback + ":0"},
       "",
       "listening on " + not_loopback +
           ":0 needs a token (--token-file FILE, [SERVE] TokenFile or serve "
           "--new-token): " +
           not_loopback + " does not resolve here ("},
      {{}, "TokenFile=" + folder_.Path("missing") + "\r\n", "Cannot open file"},
      {{"--listen", "nowhere"}, "", "needs ADDRESS:PORT, not 'nowhere'"},
      {{}, "Listen=0.0.0.0:0\r\n", "needs a token"},
      {{"--listen", "127.0.0.1:0"},
       "CollectAt=25:00\r\n",
       "CollectAt in section [SERVE] of " + config_ +
           " needs a time HH:MM, not '25:00'"},
      {{"--listen", "127.0.0.1:0"},
       "Language=fr\r\n",
       "Language in section [SERVE] of " + config_ +
           " needs en, de or nl, not 'fr'"},
  };
  for (const Case& c : cases) {
    // Written anew for each row, so that no setting carries over from the row before. A settings
    // text brings its own line end.
    WriteBytes(config_,
               "[MAIN]\r\nCountLogfiles=0\r\n[SERVE]\r\n" + c.settings);
    std::vector<std::string> args = {"serve", "--config", config_, "--csv",
                                     csv_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // No stopper is passed, since the process is expected to end by itself.
    const ProcessResult result = RunProcess(TORVALIN_CLI_PATH, args);
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // This matters in the three rows that hand over short-secret, by file or by option: the error
    // must not repeat it.
    EXPECT_EQ(result.err.find("short-secret"), std::string::npos);
  }
}

// [SERVE] Language fixes the page's language whatever the browser asks.
TEST_F(ServeTest, TheSettingsLanguageIsThePages) {
  WriteBytes(config_,
             "[MAIN]\r\nCountLogfiles=0\r\n[SERVE]\r\nLanguage=nl\r\n");
  ASSERT_FALSE(Serve({"--listen", "127.0.0.1:0"}).empty());
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(60, 0);
  // The page exists in both languages asked for here, so only the setting can lead to nl.
  const auto page = client.Get("/", {{"Accept-Language", "de, en"}});
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<html lang=\"nl\">"), std::string::npos);
  // The button shows that the text itself is translated and not just the lang attribute.
  EXPECT_NE(page->body.find(">Nu ophalen</button>"), std::string::npos);
}

TEST_F(ServeTest, NewTokenIsStoredInTheSettingsFileAndPrinted) {
  // Opens the file to group and others first. Otherwise the later check for owner-only access
  // could pass without the command having changed anything.
  std::filesystem::permissions(
      config_,
      std::filesystem::perms::others_read | std::filesystem::perms::group_read,
      std::filesystem::perm_options::add);
  const ProcessResult result = RunProcess(
      TORVALIN_CLI_PATH, {"serve", "--new-token", "--config", config_});
  ASSERT_EQ(result.exit_code, 0) << result.err;
#ifndef _WIN32
  // Windows files take the permissions of their folder, the user's own.
  EXPECT_EQ(
      std::filesystem::status(config_).permissions(),
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "the settings file holding the token is its owner's alone";
#endif
  // regex_match covers the whole output, so stdout may hold nothing but the token and a line
  // break.
  ASSERT_TRUE(std::regex_match(result.out, std::regex("[0-9a-f]{32}\n")))
      << result.out;
  const std::string token = result.out.substr(0, 32);
  EXPECT_NE(ReadBytes(config_).find("[SERVE]\r\nToken=" + token),
            std::string::npos)
      << ReadBytes(config_);

  // Off loopback, the stored token lets a scraper in and nobody else.
  Serve({"--listen", "0.0.0.0:0"});
  ASSERT_NE(port_, 0);
  httplib::Client client("127.0.0.1", port_);
  EXPECT_EQ(client.Get("/metrics")->status, 401);
  const auto metrics =
      client.Get("/metrics", {{"Authorization", "Bearer " + token}});
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->status, 200);
  EXPECT_NE(metrics->body.find("torvalin_meter_reading "), std::string::npos);
  // Read while the server is still running, after one refused and one accepted request.
  EXPECT_EQ(ReadBytes(err_file_).find(token), std::string::npos)
      << "the token is never shown";
}

TEST_F(ServeTest, TakesTheTokenFromAFileOfItsOwn) {
  const std::string token = "0123456789abcdef0123";
  // The line break belongs to the file and not to the token: the bearer header below leaves it out
  // and is accepted.
  const std::string token_file = PrivateFile("token", token + "\n");
  Serve({"--listen", "127.0.0.1:0", "--token-file", token_file});
  ASSERT_NE(port_, 0);
  httplib::Client client("127.0.0.1", port_);
  // Loopback does not need a token by itself, but once one is configured it is demanded there too.
  EXPECT_EQ(client.Get("/metrics")->status, 401);
  const auto metrics =
      client.Get("/metrics", {{"Authorization", "Bearer " + token}});
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->status, 200);
}

#ifndef _WIN32
// Windows files take the permissions of their folder, the user's own.
TEST_F(ServeTest, RefusesATokenInAFileOthersMayRead) {
  // At 20 characters it is long enough that the length rule cannot be what refuses it.
  const std::string token = "0123456789abcdef0123";
  const std::string token_file = folder_.Write("token", token + "\n");
  // This is mode 0604: the group has no access, and the read bit for others alone must be enough
  // for the refusal.
  std::filesystem::permissions(token_file,
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::owner_write |
                                   std::filesystem::perms::others_read);
  struct Case {
    std::vector<std::string> args;
    std::string settings;  // the [SERVE] section's lines
    std::string message;
  };
  const Case cases[] = {
      {{"--token-file", token_file},
       "",
       "the token file \"" + token_file + "\" may be read by others"},
      {{},
       "TokenFile=" + token_file + "\r\n",
       "the token file \"" + token_file + "\" may be read by others"},
      {{},
       "Token=" + token + "\r\n",
       "the settings file \"" + config_ +
           "\" holds [SERVE] Token and may be read by others"},
  };
  for (const Case& c : cases) {
    WriteBytes(config_,
               "[MAIN]\r\nCountLogfiles=0\r\n[SERVE]\r\n" + c.settings);
    // Group read alone is enough to refuse a settings file that holds the token, as the last row
    // expects. In the other two rows the complaint must name the token file.
    std::filesystem::permissions(config_, std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    // A loopback address would do without a token, so the refusal comes from the file permissions
    // and not from a missing token.
    std::vector<std::string> args = {"serve", "--config", config_,      "--csv",
                                     csv_,    "--listen", "127.0.0.1:0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult result = RunProcess(TORVALIN_CLI_PATH, args);
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(token), std::string::npos) << result.err;
  }
}

// Windows opens the page through ShellExecuteW, which no test can stand in
// for; Linux runs xdg-open from the PATH, which this one is first on.
TEST_F(ServeTest, OpenRunsTheDesktopsOpenerWithThePageAddress) {
  const std::string bin = folder_.Path("bin");
  std::filesystem::create_directory(bin);
  const std::string opened = folder_.Path("opened");
  // The shell joins the arguments in $* with spaces, so the recorded line equals the address only
  // if nothing else was passed along.
  const std::string opener = folder_.Write(
      "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" > '" + opened + "'\n");
  // The script needs its execute bit, or the search through PATH would not run it.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  // The old PATH stays behind the new folder, so other programs are still found. An unset PATH
  // becomes empty text, since a null pointer must not reach the string.
  const std::string url = Serve({"--listen", "127.0.0.1:0", "--open"},
                                {"PATH=" + bin + ":" + (path ? path : "")});
  ASSERT_FALSE(url.empty());
  std::string seen;
  // The opener runs in its own time, and the shell creates the file empty before printf fills it,
  // so an empty read means not yet. The wait ends after 600 pauses of 50 ms, about 30 seconds.
  for (int i = 0; i < 600 && seen.empty(); ++i) {
    seen = ReadBytes(opened);
    if (seen.empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(seen, url + "\n");
}
#endif

}  // namespace
}  // namespace torvalin::testing
