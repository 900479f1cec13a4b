// A full disk under the real torvalin-cli, a tiny tmpfs. With the CSV file
// on it, the save runs out of room: the run ends with "Stream write error"
// and the CSV file keeps every byte it held. With the log folder on it,
// every day's file runs out of room: each day says which file and why,
// and the run ends as failed, not as a success, its table saved.
//
// The tmpfs is mounted in a mount namespace of a child process of its own
// (with a user namespace where the test does not run as root), so nothing
// is mounted for anyone else and nothing stays mounted if the test dies.
// Where the system allows neither, the test is skipped; the save's own
// test with a failing writer still covers the message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/meter_server.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

extern char** environ;

namespace torvalin {
namespace {

using testing::TempFolder;

// Exit codes of the child that say how far it came.
constexpr int kNoNamespace = 90;  // neither namespace could be entered
constexpr int kNoMount = 91;      // the tmpfs could not be mounted
constexpr int kSetupFailed = 92;  // the old CSV could not be put there

// Everything the child needs, made before the fork: between fork and exec
// a child of a threaded process may only make plain system calls.
struct ChildPlan {
  std::string disk;       // the mount point
  std::string csv;        // the CSV file, on it or not
  std::string old_csv;    // its bytes before the run; empty: no file
  std::string filler;     // a file that fills the disk; empty: none
  std::string logs;       // a folder made on the disk before it is filled
  std::string csv_after;  // where the child copies it after the run
  std::string out;        // the program's standard output and error
  std::string err;
  std::string uid_map;  // "0 <uid> 1"
  std::string gid_map;
  std::vector<std::string> args;
  std::vector<std::string> environment;
};

bool WriteWhole(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteFileRaw(const char* path, std::string_view bytes) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = WriteWhole(fd, bytes.data(), bytes.size());
  return ::close(fd) == 0 && ok;
}

bool CopyFileRaw(const char* from, const char* to) {
  const int in = ::open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = out >= 0;
  char buffer[4096];
  ssize_t n;
  while (ok && (n = ::read(in, buffer, sizeof buffer)) > 0) {
    ok = WriteWhole(out, buffer, static_cast<size_t>(n));
  }
  ::close(in);
  if (out >= 0) ::close(out);
  return ok;
}

// Enters a mount namespace of its own, as root or through a user
// namespace that maps this user to root.
bool EnterMountNamespace(const ChildPlan& plan) {
  if (::unshare(CLONE_NEWNS) == 0) return true;
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  return WriteFileRaw("/proc/self/setgroups", "deny") &&
         WriteFileRaw("/proc/self/uid_map", plan.uid_map) &&
         WriteFileRaw("/proc/self/gid_map", plan.gid_map);
}

// The child: mounts the tmpfs, puts the old CSV file on it, runs the
// program, waits for it and copies the CSV file out. Its exit code is the
// program's, or one of the codes above.
[[noreturn]] void RunChild(const ChildPlan& plan, char* const* argv,
                           char* const* envp) {
  if (!EnterMountNamespace(plan)) ::_exit(kNoNamespace);
  // Keeps the mount from reaching the namespace it came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", plan.disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    ::_exit(kNoMount);
  }
  if (!plan.old_csv.empty() && !WriteFileRaw(plan.csv.c_str(), plan.old_csv)) {
    ::_exit(kSetupFailed);
  }
  if (!plan.logs.empty() && ::mkdir(plan.logs.c_str(), 0755) != 0) {
    ::_exit(kSetupFailed);
  }
  if (!plan.filler.empty()) {
    const int fd = ::open(plan.filler.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) ::_exit(kSetupFailed);
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    ::close(fd);
  }

  const pid_t program = ::fork();
  if (program < 0) ::_exit(kSetupFailed);
  if (program == 0) {
    const int out =
        ::open(plan.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err =
        ::open(plan.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
      ::_exit(kSetupFailed);
    }
    ::execve(argv[0], argv, envp);
    ::_exit(kSetupFailed);
  }
  int status = 0;
  if (::waitpid(program, &status, 0) != program || !WIFEXITED(status)) {
    ::_exit(kSetupFailed);
  }
  if (!CopyFileRaw(plan.csv.c_str(), plan.csv_after.c_str())) {
    ::_exit(kSetupFailed);
  }
  ::_exit(WEXITSTATUS(status));
}

// Where the child's run ends up, or why it could not run.
struct DiskRun {
  bool ran = false;  // false: the system lets the test mount no tmpfs
  int code = -1;
  std::string out;
  std::string err;
  std::string csv_after;
};

// Runs "torvalin-cli collect" with |run| on a 64 KB tmpfs at
// |folder|/disk, as |plan| sets it up.
DiskRun RunOnASmallDisk(const TempFolder& folder, ChildPlan plan,
                        const std::vector<std::string>& run) {
  plan.csv_after = folder.Path("after.csv");
  plan.out = folder.Path("out.txt");
  plan.err = folder.Path("err.txt");
  plan.uid_map = "0 " + std::to_string(::getuid()) + " 1";
  plan.gid_map = "0 " + std::to_string(::getgid()) + " 1";
  plan.args = testing::CommandFor(TORVALIN_CLI_PATH);
  plan.args.insert(plan.args.end(), run.begin(), run.end());
  plan.environment = {"LC_ALL=C"};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) plan.environment.push_back(*e);
  }
  std::vector<char*> argv;
  for (std::string& arg : plan.args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : plan.environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  DiskRun result;
  const pid_t child = ::fork();
  if (child < 0) return result;
  if (child == 0) RunChild(plan, argv.data(), envp.data());
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    ADD_FAILURE() << "the child did not exit";
    return result;
  }
  result.code = WEXITSTATUS(status);
  if (result.code == kNoNamespace || result.code == kNoMount) return result;
  EXPECT_NE(result.code, kSetupFailed);
  result.ran = true;
  result.out = testing::ReadBytes(plan.out);
  result.err = testing::ReadBytes(plan.err);
  result.csv_after = testing::ReadBytes(plan.csv_after);
  return result;
}

TEST(DiskFullTest, SaveThatRunsOutOfRoomKeepsTheOldCsvFile) {
  testing::MeterServer meter;
  TempFolder folder;
  ASSERT_TRUE(std::filesystem::create_directory(folder.Path("disk")));

  ChildPlan plan;
  plan.disk = folder.Path("disk");
  plan.csv = plan.disk + "/Values.csv";
  // Some 40 KB of history on a 64 KB disk: the new file, a little longer,
  // cannot be written beside it. Its values lie below the meter's, so that
  // none of the new ones looks misread.
  plan.old_csv = "Date;Value\r\n";
  for (int i = 0; i < 2500; ++i) {
    plan.old_csv += "2014-01-01;" + std::to_string(1000 + i) + ".25\r\n";
  }
  plan.old_csv += "2014-01-02;1.25\r\n";
  const DiskRun run = RunOnASmallDisk(
      folder, plan,
      {"collect", "--url", meter.FolderUrl(), "--days", "3", "--dir",
       folder.Path("logs/"), "--csv", plan.csv, "--quiet"});
  if (!run.ran) GTEST_SKIP() << "this system lets the test mount no tmpfs";

  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Stream write error.\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.csv_after, plan.old_csv);
  // The days were fetched before the save failed; their files stay.
  EXPECT_EQ(meter.targets().size(), 3u);
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(folder.Path("logs")),
                    std::filesystem::directory_iterator()),
      3);
}

// The log folder on a full disk: the meter answered, the machine could not
// keep what it sent. Each day's line names its file and the system's
// reason, the table is saved (here with no row), and the run fails.
TEST(DiskFullTest, LogFolderOnAFullDiskFailsTheRunNamingTheFileAndWhy) {
  testing::MeterServer meter;
  TempFolder folder;
  ASSERT_TRUE(std::filesystem::create_directory(folder.Path("disk")));

  ChildPlan plan;
  plan.disk = folder.Path("disk");
  plan.csv = folder.Path("Values.csv");
  plan.logs = plan.disk + "/logs";
  plan.filler = plan.disk + "/filler";
  const DiskRun run =
      RunOnASmallDisk(folder, plan,
                      {"collect", "--url", meter.FolderUrl(), "--days", "3",
                       "--dir", plan.logs + "/", "--csv", plan.csv});
  if (!run.ran) GTEST_SKIP() << "this system lets the test mount no tmpfs";

  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.csv_after, "Date;Value\r\n");
  EXPECT_EQ(meter.targets().size(), 3u);
  // "2024-03-04  failed  Cannot write file "<logs>/log_2024-03-04.txt". No
  // space left on device", a line a day, the line that none was fetched
  // with the first of them and its URL, then that one again as the run's
  // failure.
  const std::regex day_line(
      "(\\d{4}-\\d\\d-\\d\\d)  failed  (Cannot write file \"" + plan.logs +
      "/log_\\1\\.txt\"\\. No space left on device)");
  std::vector<std::string> lines;
  std::istringstream err(run.err);
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u) << run.err;
  std::smatch first;
  for (int i = 0; i < 3; ++i) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(lines[i], match, day_line)) << lines[i];
    if (i == 0) first = match;
  }
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(lines[3], "all 3 days tried failed, the first: " + first[2].str() +
                          " (" + meter.FolderUrl() + "log_" + first[1].str() +
                          ".txt)");
  EXPECT_EQ(lines[4], first[2].str() + ".");
}

}  // namespace
}  // namespace torvalin
