#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "support/temp_folder.h"
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace torvalin {
namespace {

using testing::TempFolder;

std::function<void()> MustNotWait() {
  return [] { ADD_FAILURE() << "waited for a lock nobody holds"; };
}

TEST(FileLockTest, LockFileLeftBehindBlocksNobodyAndStays) {
  TempFolder folder;
  const std::string path = folder.Path("Values.csv.lock");
  { FileLock first(path, MustNotWait()); }
  testing::WriteBytes(path, "");
  FileLock again(path, MustNotWait());
  EXPECT_TRUE(again.held());
  EXPECT_TRUE(std::filesystem::exists(path));
}

// The save that follows fails with its own message there.
TEST(FileLockTest, LockFileThatCannotBeCreatedHoldsNothing) {
  TempFolder folder;
  FileLock lock(folder.Path("missing/Values.csv.lock"), MustNotWait());
  EXPECT_FALSE(lock.held());
}

// Wine does not keep two handles of one process from each other's locks,
// as Windows does; there the command-line tests take turns between
// processes.
#ifndef _WIN32
TEST(FileLockTest, SecondHolderWaitsUntilTheFirstLetsGo) {
  TempFolder folder;
  const std::string path = folder.Path("Values.csv.lock");
  auto first = std::make_unique<FileLock>(path, MustNotWait());
  ASSERT_TRUE(first->held());

  std::promise<void> waits;
  std::atomic<bool> taken{false};
  std::thread second([&] {
    FileLock lock(path, [&] { waits.set_value(); });
    taken = lock.held();
  });
  waits.get_future().wait();
  EXPECT_FALSE(taken) << "taken while the first held it";
  first.reset();
  second.join();
  EXPECT_TRUE(taken);
}

// The system lets go of the lock of a process that was killed.
TEST(FileLockTest, KilledHolderBlocksNobody) {
  TempFolder folder;
  const std::string path = folder.Path("Values.csv.lock");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    FileLock lock(path, {});
    const char held = lock.held() ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(held, 'y');
  ::kill(holder, SIGKILL);
  int status = 0;
  ::waitpid(holder, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  FileLock after(path, MustNotWait());
  EXPECT_TRUE(after.held());
}
#endif

}  // namespace
}  // namespace torvalin
