// Waits for the file system's clock of change times to move on, so that a
// test's rewrite of a file gets a change time other than the file's last
// one: the clock ticks only every few milliseconds (a jiffy on Linux), and
// a test is quicker than that. Asks the system itself, not the program.
#ifndef TORVALIN_TESTS_SUPPORT_CHANGE_CLOCK_H_
#define TORVALIN_TESTS_SUPPORT_CHANGE_CLOCK_H_

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/temp_folder.h"

namespace torvalin::testing {

// The change time of |path| in the system's own ticks; 0 when not told.
inline std::int64_t ChangeTimeOf(const std::string& path) {
#ifdef _WIN32
  const HANDLE file =
      CreateFileW(FsPath(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  FILE_BASIC_INFO basic = {};
  const bool told = GetFileInformationByHandleEx(file, FileBasicInfo, &basic,
                                                 sizeof(basic)) != 0;
  CloseHandle(file);
  return told ? basic.ChangeTime.QuadPart : 0;
#else
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return 0;
  return static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 +
         status.st_ctim.tv_nsec;
#endif
}

// Writes |probe| again and again until its change time differs from
// |path|'s; fails the test if the clock never moves.
inline void WaitForTheChangeClockToPass(const std::string& path,
                                        const std::string& probe) {
  const std::int64_t last = ChangeTimeOf(path);
  for (int i = 0; i < 100'000; ++i) {
    WriteBytes(probe, "tick");
    if (ChangeTimeOf(probe) != last) return;
  }
  ADD_FAILURE() << "the change time of files never moved on";
}

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_CHANGE_CLOCK_H_
