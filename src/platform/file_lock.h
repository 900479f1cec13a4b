// A lock that processes working on one file take in turn: an advisory lock
// on a lock file, which the system releases when its holder ends, however
// it ends.
#ifndef TORVALIN_PLATFORM_FILE_LOCK_H_
#define TORVALIN_PLATFORM_FILE_LOCK_H_

#include <functional>
#include <string>

#include "platform/file_system.h"

namespace torvalin {

// Holds the lock of the lock file at |path| for as long as it lives (flock
// on POSIX, LockFileEx on Windows). The file itself stays when the lock
// goes: a lock file that nobody holds, such as one left by a process that
// was killed, blocks nobody.
class FileLock {
 public:
  // Takes the lock, creating the file when it is missing. When another
  // holder has it, calls |on_wait| (if set) once and waits for it. When the
  // file cannot be created or the system has no lock for it (a folder the
  // user may not write to, a file system without locks), holds nothing.
  FileLock(const std::string& path, const std::function<void()>& on_wait);

  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // True when the lock is held; false when it could not be taken.
  bool held() const { return file_.valid(); }

 private:
  FileDescriptor file_;  // open, and locked, while the lock is held
};

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_FILE_LOCK_H_
