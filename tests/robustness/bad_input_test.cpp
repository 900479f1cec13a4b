// Bad input from the user, as the user sees it: the real torvalin-cli with
// day counts at and beyond what a run can take, URLs that name no device
// the program may talk to, and download folders and CSV paths that cannot
// be used. Each ends with a clear message (or with the days failed), makes
// no request it should not, and loses nothing that was there before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <chrono>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "platform/failure_text.h"
#include "platform/file_system.h"
#include "platform/local_clock.h"
#include "support/meter_server.h"
#include "support/run_process.h"
#include "support/system_errors.h"
#include "support/temp_folder.h"
#ifdef _WIN32
#include "platform/wide_text.h"
#include "platform/win32_handle.h"
#endif

namespace torvalin {
namespace {

namespace fs = std::filesystem;
using testing::MeterServer;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempFolder;

// Below the meter's value, so that none of the new ones looks misread.
constexpr char kOldCsv[] = "Date;Value\r\n2014-01-01;10.25\r\n";

class BadInputTest : public ::testing::Test {
 protected:
  // One quiet run of the program on the four texts.
  ProcessResult Collect(const std::string& url, const std::string& days,
                        const std::string& dir, const std::string& csv) {
    return RunProcess(TORVALIN_CLI_PATH,
                      {"collect", "--url", url, "--days", days, "--dir", dir,
                       "--csv", csv, "--quiet"});
  }

  std::string LogFolder() const { return folder_.Path("logs/"); }
  std::string Csv() const { return folder_.Path("Values.csv"); }

  MeterServer meter_;
  TempFolder folder_;
};

// The identity of the file at |path| (its inode; on Windows its file
// index, which the C runtime's stat leaves 0), which a save replaces.
std::uint64_t FileIdentity(const std::string& path) {
#ifdef _WIN32
  const Win32Handle file(
      CreateFileW(WideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  EXPECT_TRUE(file.valid() &&
              GetFileInformationByHandle(file.get(), &information))
      << path;
  return (std::uint64_t{information.nFileIndexHigh} << 32) |
         information.nFileIndexLow;
#else
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_ino;
#endif
}

struct DayCountCase {
  std::string days;
  std::string message;  // "" when the run succeeds without any day
  int exit_code;
};

// A count given as --days that does not convert is bad usage.
std::string NoDayCount(const std::string& days) {
  return "torvalin-cli: option --days needs a whole number of days, not '" +
         days + "'\nTry 'torvalin-cli collect --help'.\n";
}

// Counts the run must refuse before it asks the device for anything, and
// counts that leave no day to fetch.
TEST_F(BadInputTest, DayCountsBeyondTheRangeFailBeforeAnyRequest) {
  const std::string kYearOne =
      "The day count reaches back before 1 January of the year 1.\n";
  const DayCountCase cases[] = {
      {"2147483648", NoDayCount("2147483648"), 2},
      {"-2147483649", NoDayCount("-2147483649"), 2},
      {"99999999999999999999", NoDayCount("99999999999999999999"), 2},
      {"$123456789", NoDayCount("$123456789"), 2},
      {"0x", NoDayCount("0x"), 2},
      {"", NoDayCount(""), 2},
      {"   ", NoDayCount("   "), 2},
      {"\t3", NoDayCount("\t3"), 2},
      {"3\n", NoDayCount("3\n"), 2},
      {"2147483647", kYearOne, 1},
      {"$7FFFFFFF", kYearOne, 1},
      {"1000000", kYearOne, 1},
      {"-2147483648", "", 0},
      {"$80000000", "", 0},
      {"$FFFFFFFF", "", 0},
      {"-0x1", "", 0},
  };
  for (const DayCountCase& c : cases) {
    SCOPED_TRACE("days \"" + c.days + "\"");
    testing::WriteBytes(Csv(), kOldCsv);
    const std::uint64_t before = FileIdentity(Csv());
    const ProcessResult result =
        Collect(meter_.FolderUrl(), c.days, LogFolder(), Csv());
    // A refused count leaves the file untouched; no day at all writes the
    // same table back (a save puts a new file in the old one's place).
    EXPECT_EQ(result.exit_code, c.exit_code);
    if (!c.message.empty()) {
      EXPECT_EQ(result.err, c.message);
      EXPECT_EQ(FileIdentity(Csv()), before);
    } else {
      EXPECT_EQ(result.err, "");
      EXPECT_NE(FileIdentity(Csv()), before);
    }
    EXPECT_EQ(testing::ReadBytes(Csv()), kOldCsv);
  }
  EXPECT_TRUE(meter_.targets().empty());
  EXPECT_FALSE(fs::exists(LogFolder()));
}

// URLs of other schemes, or without a scheme or a host: every day fails
// as a download, nothing is fetched from anywhere (not even from a local
// file that a "file:" URL names), and the run saves its table.
TEST_F(BadInputTest, UrlsOfOtherKindsFailEveryDayWithoutAConnection) {
  // A folder that a "file:" URL could be read from, holding the two days.
  const std::string device = folder_.Path("device/");
  fs::create_directories(device);
  // "http://127.0.0.1:<port>/...": the URLs below point at the meter, so
  // any connection they made would show in its requests.
  const std::string meter_url = meter_.FolderUrl();
  const size_t port_start = meter_url.find(':', 5) + 1;
  const std::string port = meter_url.substr(
      port_start, meter_url.find('/', port_start) - port_start);
  const std::string path = "/fileserver/log/message/";
  const std::vector<std::string> urls = {
      "ftp://127.0.0.1:" + port + path,
      "file://" + device,
      "file:" + device,
      "gopher://127.0.0.1:" + port + path,
      "127.0.0.1:" + port + path,
      "//127.0.0.1:" + port + path,
      "http:///127.0.0.1:" + port + path,
      "http://:" + port + path,
      "http://127.0.0.1:99999" + path,
      "",
      " ",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE("url \"" + url + "\"");
    fs::remove_all(LogFolder());
    fs::remove(Csv());
    // The device folder holds every day a run of two days could ask for.
    for (int back = 0; back <= 3; ++back) {
      const std::string date =
          DateText(DaysBefore(SystemLocalClock().day, back));
      testing::WriteBytes(device + "log_" + date + ".txt",
                          date + " Value: 1.5 Error: no error\r\n");
    }
    const ProcessResult result =
        RunProcess(TORVALIN_CLI_PATH, {"collect", "--url", url, "--days", "2",
                                       "--dir", LogFolder(), "--csv", Csv()});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Date;Value\r\n");
    // Two failed days with their reason, and the line that says none was
    // fetched, last (a URL without "/" is warned of before them).
    std::size_t failed_lines = 0;
    for (std::size_t at = result.err.find("  failed  not a URL");
         at != std::string::npos;
         at = result.err.find("  failed  not a URL", at + 1)) {
      ++failed_lines;
    }
    EXPECT_EQ(failed_lines, 2u) << result.err;
    const std::size_t last_line =
        result.err.rfind('\n', result.err.size() - 2) + 1;
    EXPECT_TRUE(result.err.substr(last_line).starts_with(
        "all 2 days tried failed, the first: not a URL"))
        << result.err;
    EXPECT_EQ(result.err.find("fetched"), std::string::npos) << result.err;
    EXPECT_EQ(testing::ReadBytes(Csv()), "Date;Value\r\n");
    // The download folder is made, but holds nothing.
    EXPECT_TRUE(fs::is_empty(LogFolder()));
  }
  EXPECT_TRUE(meter_.targets().empty());
}

struct PathCase {
  const char* name;
  // Makes the case's folders and files; returns the download folder and
  // the CSV path to run with.
  std::function<std::pair<std::string, std::string>(const TempFolder&)> setup;
  // The message, built from the two paths and the first day of the run.
  std::function<std::string(const std::string& dir, const std::string& csv,
                            const std::string& first_day)>
      message;
  bool days_fetched;  // the failure comes at the save, after the downloads
  bool needs_non_root = false;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// The first day a two-day run fetches.
std::string FirstDay() {
  return DateText(DaysBefore(SystemLocalClock().day, 2));
}

class BadPathTest : public BadInputTest,
                    public ::testing::WithParamInterface<PathCase> {};

// The old CSV file, and an earlier download in the folder, are still there
// byte for byte after the failed run.
TEST_P(BadPathTest, EndsWithItsMessageAndLosesNothing) {
  const PathCase& c = GetParam();
  if (c.needs_non_root && !testing::PermissionBitsBind()) {
    GTEST_SKIP() << "permission bits do not stop root";
  }
  const auto [dir, csv] = c.setup(folder_);
  // The run reads the clock itself; around midnight either day may be its
  // first.
  const std::string day_before = FirstDay();
  const ProcessResult result = Collect(meter_.FolderUrl(), "2", dir, csv);
  const std::string day_after = FirstDay();
  EXPECT_EQ(result.exit_code, 1);
  if (result.err != c.message(dir, csv, day_after)) {
    EXPECT_EQ(result.err, c.message(dir, csv, day_before));
  }
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(meter_.targets().size(), c.days_fetched ? 2u : 0u);
  if (fs::is_regular_file(Csv())) {
    // A case may have taken the reading away.
    fs::permissions(Csv(), fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(testing::ReadBytes(Csv()), kOldCsv);
  }
  if (fs::is_regular_file(folder_.Path("logs/log_2014-01-01.txt"))) {
    EXPECT_EQ(testing::ReadBytes(folder_.Path("logs/log_2014-01-01.txt")),
              "earlier download");
  }
}

// The usual folders: the old CSV file and an earlier download in place.
std::pair<std::string, std::string> Usual(const TempFolder& folder) {
  fs::create_directories(folder.Path("logs"));
  testing::WriteBytes(folder.Path("logs/log_2014-01-01.txt"),
                      "earlier download");
  testing::WriteBytes(folder.Path("Values.csv"), kOldCsv);
  return {folder.Path("logs/"), folder.Path("Values.csv")};
}

std::string CannotCreate(const std::string& file, std::error_code error) {
  return WithFullStop("Cannot create file \"" + file + "\". " +
                      SystemErrorText(error)) +
         "\n";
}

// The separator of folders in the paths a user of the system writes.
#ifdef _WIN32
constexpr char kSeparator[] = "\\";
#else
constexpr char kSeparator[] = "/";
#endif

INSTANTIATE_TEST_SUITE_P(
    Paths, BadPathTest,
    ::testing::Values(
        PathCase{.name = "DownloadFolderIsAFile",
                 .setup =
                     [](const TempFolder& f) {
                       auto paths = Usual(f);
                       testing::WriteBytes(f.Path("afile"), "not a folder");
                       return std::pair(f.Path("afile/"), paths.second);
                     },
                 .message =
                     [](const std::string& dir, const std::string&,
                        const std::string& day) {
                       return CannotCreate(dir + "log_" + day + ".txt",
                                           testing::kErrorNotAFolder);
                     },
                 .days_fetched = false},
        PathCase{
            .name = "DownloadFolderWithoutSeparator",
            .setup =
                [](const TempFolder& f) {
                  auto paths = Usual(f);
                  return std::pair(std::string("Gas"), paths.second);
                },
            .message =
                [](const std::string&, const std::string&,
                   const std::string& day) {
                  // Warned of first, as a folder without its separator.
                  return "warning: the download folder \"Gas\" does not end "
                         "in '/': the file name is appended to it as it "
                         "stands\nGaslog_" +
                         day + ".txt: Unable to create directory.\n";
                },
            .days_fetched = false},
        PathCase{.name = "DownloadFolderNameTooLong",
                 .setup =
                     [](const TempFolder& f) {
                       auto paths = Usual(f);
                       return std::pair(f.Path(std::string(300, 'd') + "/"),
                                        paths.second);
                     },
                 .message =
                     [](const std::string& dir, const std::string&,
                        const std::string& day) {
                       return CannotCreate(dir + "log_" + day + ".txt",
                                           testing::kErrorNameTooLong);
                     },
                 .days_fetched = false},
        PathCase{.name = "DownloadFolderPathTooLong",
                 .setup =
                     [](const TempFolder& f) {
                       auto paths = Usual(f);
                       std::string dir = f.path();
                       while (dir.size() < 5000) {
                         dir += kSeparator + std::string(200, 'd');
                       }
                       return std::pair(dir + kSeparator, paths.second);
                     },
                 .message =
                     [](const std::string& dir, const std::string&,
                        const std::string& day) {
                       return CannotCreate(dir + "log_" + day + ".txt",
                                           testing::kErrorNameTooLong);
                     },
                 .days_fetched = false},
        PathCase{.name = "CsvFolderIsAFile",
                 .setup =
                     [](const TempFolder& f) {
                       auto paths = Usual(f);
                       testing::WriteBytes(f.Path("afile"), "not a folder");
                       return std::pair(paths.first,
                                        f.Path("afile/Values.csv"));
                     },
                 .message =
                     [](const std::string&, const std::string& csv,
                        const std::string&) {
                       return csv + ": The specified path was not found.\n";
                     },
                 .days_fetched = true},
        PathCase{.name = "CsvFolderMissing",
                 .setup =
                     [](const TempFolder& f) {
                       auto paths = Usual(f);
                       return std::pair(paths.first, f.Path("none/Values.csv"));
                     },
                 .message =
                     [](const std::string&, const std::string& csv,
                        const std::string&) {
                       return csv + ": The specified path was not found.\n";
                     },
                 .days_fetched = true},
        PathCase{.name = "CsvFileReadOnly",
                 .setup =
                     [](const TempFolder& f) {
                       auto paths = Usual(f);
                       ::chmod(paths.second.c_str(), 0444);
                       return paths;
                     },
                 .message =
                     [](const std::string&, const std::string& csv,
                        const std::string&) {
                       return CannotCreate(csv, testing::kErrorAccessDenied);
                     },
                 .days_fetched = true},
        PathCase{
            .name = "CsvNameTooLong",
            .setup =
                [](const TempFolder& f) {
                  auto paths = Usual(f);
                  return std::pair(paths.first,
                                   f.Path(std::string(300, 'v') + ".csv"));
                },
            .message =
                [](const std::string&, const std::string&, const std::string&) {
                  return std::string("The specified path is too long.\n");
                },
            .days_fetched = true},
        PathCase{
            .name = "CsvPathTooLong",
            .setup =
                [](const TempFolder& f) {
                  auto paths = Usual(f);
                  std::string csv = f.path();
                  while (csv.size() < 5000) csv += "/" + std::string(200, 'v');
                  return std::pair(paths.first, csv + "/Values.csv");
                },
            .message =
                [](const std::string&, const std::string&, const std::string&) {
                  return std::string("The specified path is too long.\n");
                },
            .days_fetched = true},
        PathCase{
            .name = "CsvPathEmpty",
            .setup =
                [](const TempFolder& f) {
                  return std::pair(Usual(f).first, std::string());
                },
            .message =
                [](const std::string&, const std::string&, const std::string&) {
                  return std::string("Invalid characters in path.\n");
                },
            .days_fetched = true},
        PathCase{
            .name = "CsvPathBlank",
            .setup =
                [](const TempFolder& f) {
                  return std::pair(Usual(f).first, std::string("  "));
                },
            .message =
                [](const std::string&, const std::string&, const std::string&) {
                  return std::string("Invalid characters in path.\n");
                },
            .days_fetched = true},
        PathCase{
            .name = "CsvPathWithControlCharacter",
            .setup =
                [](const TempFolder& f) {
                  return std::pair(Usual(f).first, f.Path("Val\x01ues.csv"));
                },
            .message =
                [](const std::string&, const std::string&, const std::string&) {
                  return std::string("Invalid characters in path.\n");
                },
            .days_fetched = true}),
    [](const auto& info) { return std::string(info.param.name); });

// Folders and files closed by permission bits, which bind neither root
// nor, on Windows, anyone.
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(
    ClosedPaths, BadPathTest,
    ::testing::Values(
        PathCase{.name = "DownloadFolderNotWritable",
                 .setup =
                     [](const TempFolder& f) {
                       auto paths = Usual(f);
                       ::chmod(f.Path("logs").c_str(), 0555);
                       return paths;
                     },
                 .message =
                     [](const std::string& dir, const std::string&,
                        const std::string& day) {
                       return CannotCreate(dir + "log_" + day + ".txt",
                                           testing::kErrorAccessDenied);
                     },
                 .days_fetched = false,
                 .needs_non_root = true},
        PathCase{.name = "CsvFolderNotWritable",
                 .setup =
                     [](const TempFolder& f) {
                       auto paths = Usual(f);
                       fs::create_directories(f.Path("locked"));
                       ::chmod(f.Path("locked").c_str(), 0555);
                       return std::pair(paths.first,
                                        f.Path("locked/Values.csv"));
                     },
                 .message =
                     [](const std::string&, const std::string& csv,
                        const std::string&) {
                       return CannotCreate(csv, testing::kErrorAccessDenied);
                     },
                 .days_fetched = true,
                 .needs_non_root = true},
        PathCase{.name = "CsvFileUnreadable",
                 .setup =
                     [](const TempFolder& f) {
                       auto paths = Usual(f);
                       ::chmod(paths.second.c_str(), 0);
                       return paths;
                     },
                 .message =
                     [](const std::string&, const std::string& csv,
                        const std::string&) {
                       return csv + ": File access denied.\n";
                     },
                 .days_fetched = false,
                 .needs_non_root = true}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace torvalin
