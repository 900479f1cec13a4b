// A disk that fills up while the CSV file is saved: the real torvalin-cli
// runs with its CSV file on a tiny tmpfs, fetches its days, and its save
// runs out of room. The run ends with "Stream write error" and the CSV
// file keeps every byte it held.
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
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cli/meter_server.h"
#include "cli/run_process.h"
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
  std::string csv;        // the CSV file on it
  std::string old_csv;    // its bytes before the run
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
  if (!WriteFileRaw(plan.csv.c_str(), plan.old_csv)) ::_exit(kSetupFailed);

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
  plan.csv_after = folder.Path("after.csv");
  plan.out = folder.Path("out.txt");
  plan.err = folder.Path("err.txt");
  plan.uid_map = "0 " + std::to_string(::getuid()) + " 1";
  plan.gid_map = "0 " + std::to_string(::getgid()) + " 1";
  const std::vector<std::string> run = {
      "collect", "--url",  meter.FolderUrl(),    "--days",
      "3",       "--dir",  folder.Path("logs/"), "--csv",
      plan.csv,  "--quiet"};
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

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunChild(plan, argv.data(), envp.data());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  if (code == kNoNamespace || code == kNoMount) {
    GTEST_SKIP() << "this system lets the test mount no tmpfs";
  }
  ASSERT_NE(code, kSetupFailed);

  EXPECT_EQ(code, 1);
  EXPECT_EQ(testing::ReadBytes(plan.err), "Stream write error.\n");
  EXPECT_EQ(testing::ReadBytes(plan.out), "");
  EXPECT_EQ(testing::ReadBytes(plan.csv_after), plan.old_csv);
  // The days were fetched before the save failed; their files stay.
  EXPECT_EQ(meter.targets().size(), 3u);
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(folder.Path("logs")),
                    std::filesystem::directory_iterator()),
      3);
}

}  // namespace
}  // namespace torvalin
