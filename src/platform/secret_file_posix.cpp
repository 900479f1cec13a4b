// The POSIX part of secret_file: the file's mode bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_system.h"
#include "platform/secret_file.h"

namespace torvalin {

bool OthersMayRead(int fd) {
  struct stat status {};
  // A file whose mode cannot be told is taken as open to others.
  if (::fstat(fd, &status) != 0) return true;
  return (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

std::string ModeText(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return "";
  char text[8];
  std::snprintf(text, sizeof text, "%04o",
                static_cast<unsigned>(status.st_mode & 07777));
  return text;
}

std::error_code MakeOwnerOnly(const std::string& path) {
  int fd;
  do {
    // Without blocking on a named pipe; a link is followed, as the write
    // replaces the file it points to.
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                S_IRUSR | S_IWUSR);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {};
  const FileDescriptor file(fd);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return SystemError(errno);
  if (!S_ISREG(status.st_mode)) return {};
  if ((status.st_mode & 07777) == (S_IRUSR | S_IWUSR)) return {};
  if (::fchmod(file.get(), S_IRUSR | S_IWUSR) != 0) return SystemError(errno);
  return {};
}

}  // namespace torvalin
