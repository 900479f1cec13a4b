#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace torvalin {

namespace {

bool Lock(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

FileLock::FileLock(const std::string& path,
                   const std::function<void()>& on_wait) {
  // Read access is all a lock needs, so a user who may only read the lock
  // file still takes turns with its owner.
  FileDescriptor file(
      ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!file.valid()) return;
  if (!Lock(file.get(), LOCK_EX | LOCK_NB)) {
    if (errno != EWOULDBLOCK) return;
    if (on_wait) on_wait();
    if (!Lock(file.get(), LOCK_EX)) return;
  }
  file_ = std::move(file);
}

}  // namespace torvalin
