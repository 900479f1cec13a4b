// Why a collection run's days failed, through the real torvalin-cli against
// loopback servers: each day's reason, the closing line of a run whose
// every day failed (with --quiet too), and the warnings about a URL or a
// download folder without its separator.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "collection/log_file_name.h"
#include "loopback/loopback_server.h"
#include "platform/file_system.h"
#include "platform/local_clock.h"
#include "support/meter_server.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using testing::MeterServer;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempFolder;

// Counts back from today on the system's local clock, read anew at each call, so the expected
// dates move with the day the test runs on.
Day DayBefore(int days) { return DaysBefore(SystemLocalClock().day, days); }

// A device that has no file at all: every request gets a 404.
class MissingFiles {
 public:
  // Ends in a slash, because the file name is joined on without one; the slash-less case below
  // cuts this last character off.
  std::string FolderUrl() const { return server_.BaseUrl() + "/log/"; }

 private:
  loopback::LoopbackServer server_{[](loopback::Connection& connection) {
    // The request is taken in before the answer goes out, and its content is discarded because the
    // answer doesn't depend on it.
    static_cast<void>(connection.ReadRequestHead(std::chrono::seconds(5)));
    // A Content-Length of 0 tells the client that no body follows, so it needn't wait for one.
    connection.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  }};
};

// The server lives only until the return, and the URL is copied into a new string before that. The
// port is thus one that was just bound and that nobody listens on any more, which is what makes a
// connection to it be refused.
std::string UrlOfNoListener() {
  const loopback::LoopbackServer gone([](loopback::Connection&) {});
  return gone.BaseUrl() + "/log/";
}

// Both warnings and the hint at the end of the closing line use these words, so a change of the
// program's text has one place to follow here.
constexpr char kHint[] = "the file name is appended to it as it stands";

// Every case runs collect over two days in a process of its own and compares the whole of stderr,
// so an extra or repeated line fails it as surely as a missing one.
TEST(CliCollectReasonsTest, EachFailedDaySaysWhyAndARunOfNoneSaysSoOnce) {
  TempFolder folder;
  MissingFiles missing;
  MeterServer meter;
  const std::string refused = UrlOfNoListener();
  // The oldest day is tried first, so its file is the one the closing line and the folder error
  // name.
  const std::string first = LogFileName(DayBefore(2));
  // The lines of a run without --quiet, oldest day first. The two days are the day before
  // yesterday and yesterday; today isn't among them.
  const auto days = [](const std::string& reason) {
    return DateText(DayBefore(2)) + "  failed  " + reason + "\n" +
           DateText(DayBefore(1)) + "  failed  " + reason + "\n";
  };
  // URL and file name are joined with nothing between them. For the URL without its slash the text
  // therefore reads "/log" directly followed by the file name, which is just what the hint
  // explains.
  const auto none = [&](const std::string& reason, const std::string& url) {
    return "all 2 days tried failed, the first: " + reason + " (" + url +
           first + ")";
  };
  const std::string no_slash =
      missing.FolderUrl().substr(0, missing.FolderUrl().size() - 1);
  // A file where a folder should be, in the system's own words (Windows
  // and Wine word it differently).
#ifdef _WIN32
  const std::string not_a_folder =
      SystemErrorText(SystemError(ERROR_PATH_NOT_FOUND));
#else
  const std::string not_a_folder = "Not a directory.";
#endif
  struct Case {
    const char* name;
    std::string url;
    std::string dir;  // below the test's folder
    // Adds --quiet, which drops the line of each day but keeps the warnings and the closing line.
    bool quiet;
    std::string err;
    // Failed days alone leave it at 0; a folder that can't be written ends the run with 1.
    int exit_code;
  };
  // The name meter.invalid can't resolve, as .invalid is a reserved top-level domain. In the last
  // case Values.csv is a file, so no folder can be made below it, and the error names the first
  // day's file because the run stops there.
  const Case cases[] = {
      {"a file the device does not have", missing.FolderUrl(), "logs/", false,
       days("HTTP 404 Not Found") +
           none("HTTP 404 Not Found", missing.FolderUrl()) + "\n",
       0},
      {"a URL without its slash is warned of and hinted at", no_slash, "logs/",
       false,
       "warning: the URL \"" + no_slash + "\" does not end in '/': " + kHint +
           "\n" + days("HTTP 404 Not Found") +
           none("HTTP 404 Not Found", no_slash) +
           "; the URL does not end in '/': " + kHint + "\n",
       0},
      {"a port that refuses", refused, "logs/", false,
       days("connection refused") + none("connection refused", refused) + "\n",
       0},
      {"a run of failed days is told with --quiet too", refused, "logs/", true,
       none("connection refused", refused) + "\n", 0},
      {"a host that does not resolve", "http://meter.invalid/log/", "logs/",
       true, none("no such host", "http://meter.invalid/log/") + "\n", 0},
      {"a URL without http://", "meter/log/", "logs/", true,
       none("not a URL that starts with http:// or https:// and a host",
            "meter/log/") +
           "\n",
       0},
      {"a download folder without its slash is warned of", meter.FolderUrl(),
       "Gas", true,
       "warning: the download folder \"" + folder.Path("Gas") +
           "\" does not end in '/': " + kHint + "\n",
       0},
      {"a folder that cannot be written ends the run", meter.FolderUrl(),
       "Values.csv/logs/", true,
       "Cannot create file \"" + folder.Path("Values.csv/logs/") + first +
           "\". " + not_a_folder + "\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written afresh with its header alone, so no case sees rows that an earlier one collected.
    const std::string csv = folder.Write("Values.csv", "Date;Value\r\n");
    // Nothing creates none.ini, so the settings of the machine the test runs on can't change the
    // outcome.
    std::vector<std::string> args = {"collect",
                                     "--url",
                                     c.url,
                                     "--days",
                                     "2",
                                     "--dir",
                                     folder.Path(c.dir),
                                     "--csv",
                                     csv,
                                     "--config",
                                     folder.Path("none.ini")};
    if (c.quiet) args.push_back("--quiet");
    const ProcessResult result = RunProcess(TORVALIN_CLI_PATH, args);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exit_code, c.exit_code);
  }
}

// settings names the same two texts, before any run tries them.
TEST(CliCollectReasonsTest, SettingsWarnsOfTextsWithoutTheirSeparator) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::string url;
    std::string dir;
    std::string err;
  };
  // The first case guards against a warning where none is due; the second fixes the order, URL
  // before folder.
  const Case cases[] = {
      {"both end in it", "http://meter/log/", folder.Path("logs/"), ""},
      {"neither does", "http://meter/log", folder.Path("Gas"),
       "warning: the URL \"http://meter/log\" does not end in '/': " +
           std::string(kHint) + "\nwarning: the download folder \"" +
           folder.Path("Gas") + "\" does not end in '/': " + kHint + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = RunProcess(
        TORVALIN_CLI_PATH, {"settings", "--url", c.url, "--dir", c.dir,
                            "--config", folder.Path("none.ini")});
    // The warnings don't make the command fail.
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, c.err);
    // The URL is shown as it was given, with no slash added for the user.
    EXPECT_NE(result.out.find("URL=" + c.url + "  (option)"), std::string::npos)
        << result.out;
  }
}

}  // namespace
}  // namespace torvalin
