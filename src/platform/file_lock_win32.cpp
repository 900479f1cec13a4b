#include "platform/file_lock.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include "platform/wide_text.h"
#include "platform/win32_handle.h"

namespace torvalin {

namespace {

// The first byte of the file stands for the whole: a lock may lie beyond
// the end of a file, and the lock file stays empty.
bool Lock(HANDLE file, DWORD flags) {
  OVERLAPPED at{};
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | flags, 0, 1, 0, &at) != 0;
}

}  // namespace

FileLock::FileLock(const std::string& path,
                   const std::function<void()>& on_wait) {
  // Shared with everyone: only the lock decides who goes on.
  Win32Handle handle(
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return;
  if (!Lock(handle.get(), LOCKFILE_FAIL_IMMEDIATELY)) {
    if (GetLastError() != ERROR_LOCK_VIOLATION) return;
    if (on_wait) on_wait();
    if (!Lock(handle.get(), 0)) return;
  }
  // The descriptor takes the handle over; closing it releases the lock.
  const int fd =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_RDONLY);
  if (fd < 0) return;
  handle.release();
  file_ = FileDescriptor(fd);
}

}  // namespace torvalin
