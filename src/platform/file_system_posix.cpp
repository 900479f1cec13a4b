// The POSIX part of file_system: paths are bytes, errors are errno values.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"

namespace torvalin {

namespace fs = std::filesystem;
using internal::FromPath;
using internal::ToPath;

namespace internal {

fs::path ToPath(const std::string& utf8) { return fs::path(utf8); }

std::string FromPath(const fs::path& path) { return path.string(); }

size_t FileNameStart(std::string_view path) {
  size_t start = path.size();
  while (start > 0 && !IsFolderSeparator(path[start - 1])) --start;
  return start;
}

}  // namespace internal

namespace {

// strerror_r comes in two flavours: the GNU one returns the text, the XSI
// one fills the buffer and returns 0.
[[maybe_unused]] const char* StrerrorText(int result, const char* buffer) {
  return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* StrerrorText(const char* result, const char*) {
  return result;
}

int OpenNewFileExclusively(const std::string& path) {
  // 0666 lets the umask (and any default ACL of the folder) decide the
  // permissions of a new file, as for any file the user creates.
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool SyncToDisk(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

bool IsFolderSeparator(char c) { return c == '/'; }

bool ExceedsSystemPathLimit(std::string_view path) {
  if (path.size() >= PATH_MAX) return true;
  size_t component_start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsFolderSeparator(path[i])) {
      if (i - component_start > NAME_MAX) return true;
      component_start = i + 1;
    }
  }
  return false;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;

  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested)
                                         : 16384);
  passwd entry;
  passwd* found = nullptr;
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) ==
         ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (found != nullptr && found->pw_dir != nullptr) return found->pw_dir;
  return std::string();
}

bool MayCreateFilesIn(const std::string& folder) {
  // The effective user's rights, as a file would be created with them.
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

void ForcePrivateDirectories(const std::string& dir) {
  for (size_t start = 1; start < dir.size(); ++start) {
    if (IsFolderSeparator(dir[start]))
      ::mkdir(dir.substr(0, start).c_str(), 0700);
  }
  if (!dir.empty()) ::mkdir(dir.c_str(), 0700);
}

std::string ExtractFileDir(std::string_view path) {
  const size_t start = internal::FileNameStart(path);
  if (start == 0) return std::string();
  if (start == 1) return "/";
  return std::string(path.substr(0, start - 1));
}

bool RemoveFile(const std::string& path) {
  // unlink, not fs::remove: a folder of that name must stay.
  return ::unlink(path.c_str()) == 0;
}

std::error_code SystemError(int number) {
  return std::error_code(number, std::generic_category());
}

std::string SystemErrorText(std::error_code error) {
  if (error.category() != std::generic_category() &&
      error.category() != std::system_category()) {
    return error.message();
  }
  // Both categories hold errno values here.
  char buffer[256] = {};
  const char* result =
      StrerrorText(strerror_r(error.value(), buffer, sizeof(buffer)), buffer);
  const std::string text = result == nullptr ? std::string() : result;
  if (text.empty()) return "Unknown error " + std::to_string(error.value());
  return text;
}

FileErrorCause FileErrorCauseOf(std::error_code error) {
  if (error == NotRegularFileError()) return FileErrorCause::kNotRegularFile;
  if (error.category() != std::generic_category() &&
      error.category() != std::system_category()) {
    return FileErrorCause::kOther;
  }
  switch (error.value()) {
    case ENOENT:
      return FileErrorCause::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return FileErrorCause::kInvalidPath;
    case EMFILE:
      return FileErrorCause::kTooManyOpenFiles;
    case EACCES:
      return FileErrorCause::kAccessDenied;
    default:
      return FileErrorCause::kOther;
  }
}

bool FileDescriptor::Close() {
  if (fd_ < 0) return true;
  // Retrying close after EINTR could close a descriptor reused meanwhile.
  return ::close(release()) == 0;
}

namespace {

FileVersion VersionFromStatus(const struct stat& status) {
  FileVersion version;
  version.known = true;
  version.device = static_cast<std::uint64_t>(status.st_dev);
  version.file = static_cast<std::uint64_t>(status.st_ino);
  version.size = static_cast<std::uint64_t>(status.st_size);
  version.modified_ns =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
      status.st_mtim.tv_nsec;
  return version;
}

}  // namespace

FileStamp StampOfFile(const std::string& path) {
  struct stat status;
  // A folder or a pipe is no file the figures come from, as before.
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  FileStamp stamp;
  stamp.exists = true;
  stamp.size = static_cast<std::uintmax_t>(status.st_size);
  stamp.modified =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
      status.st_mtim.tv_nsec;
  stamp.device = static_cast<std::uint64_t>(status.st_dev);
  stamp.file = static_cast<std::uint64_t>(status.st_ino);
  stamp.changed =
      static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 +
      status.st_ctim.tv_nsec;
  if (!ChangeTimeTellsRewrites(stamp.changed, 1'000'000'000)) {
    stamp.content = HashOfFile(path);
  }
  return stamp;
}

std::error_code SyncFileSystem(const std::string& folder) {
  int fd;
  do {
    fd = ::open(folder.empty() ? "." : folder.c_str(),
                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  const FileDescriptor opened(fd);
  if (!opened.valid()) return SystemError(errno);
#ifdef __linux__
  if (::syncfs(opened.get()) != 0) return SystemError(errno);
#else
  ::sync();  // reports nothing
#endif
  return {};
}

FileVersion VersionOf(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return FileVersion();
  return VersionFromStatus(status);
}

FileDescriptor OpenForReading(const std::string& path, std::error_code& error) {
  FileVersion version;
  return OpenForReading(path, error, version);
}

FileDescriptor OpenForReading(const std::string& path, std::error_code& error,
                              FileVersion& version) {
  version = FileVersion();
  error.clear();
  int fd;
  do {
    // Without O_NONBLOCK a named pipe's open would wait for a writer.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  FileDescriptor file(fd);
  if (!file.valid()) {
    error = SystemError(errno);
    return file;
  }
  struct stat status;
  if (::fstat(file.get(), &status) != 0) {
    error = SystemError(errno);
    file.Close();
    return file;
  }
  // A folder opens on Linux but is no file to read.
  if (S_ISDIR(status.st_mode)) {
    error = SystemError(EISDIR);
    file.Close();
  } else if (!S_ISREG(status.st_mode)) {
    error = NotRegularFileError();
    file.Close();
  } else {
    version = VersionFromStatus(status);
  }
  // O_NONBLOCK stays: it changes nothing for a regular file.
  return file;
}

size_t ReadSome(int fd, char* buffer, size_t size, std::error_code& error) {
  error.clear();
  ssize_t count;
  do {
    count = ::read(fd, buffer, size);
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    error = SystemError(errno);
    return 0;
  }
  return static_cast<size_t>(count);
}

bool WriteBytesTellingWhy(int fd, std::string_view bytes,
                          std::error_code& error) {
  error.clear();
  if (WriteAllBytes(fd, bytes)) return true;
  error = SystemError(errno);
  return false;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

void ReplacementFile::Create(TemporaryNames& names) {
  const std::string& path = path_;
  auto refuse = [&path](std::error_code error) {
    throw EFCreateError(CannotCreateFileMessage(path, error));
  };
  auto refuse_errno = [&refuse] { refuse(SystemError(errno)); };

  // Refuse what creating the file in place would refuse, before anything
  // is written.
  struct stat existing;
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) refuse_errno();
  if (exists) {
    if (S_ISDIR(existing.st_mode)) refuse(SystemError(EISDIR));
    if (::access(path.c_str(), W_OK) != 0) refuse_errno();
    // access() grants root everything; a file nobody may write to is
    // read-only for this program whoever runs it.
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      refuse(SystemError(EACCES));
    }
    // Through a symbolic link the file it points to is replaced, and the
    // link stays.
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      std::error_code error;
      const fs::path resolved = fs::canonical(ToPath(path), error);
      if (error) refuse(SystemError(error.value()));
      target_ = FromPath(resolved);
    }
  }

  for (int attempt = 0; attempt < 100 && !file_.valid(); ++attempt) {
    temporary_ = names.Beside(target_);
    file_ = FileDescriptor(OpenNewFileExclusively(temporary_));
    if (!file_.valid() && errno != EEXIST) refuse_errno();
  }
  if (!file_.valid()) refuse(SystemError(EEXIST));

  if (exists) {
    // The new file takes the place of the old one, so it takes its owner
    // (where allowed) and its permissions as well.
    if (::fchown(file_.get(), existing.st_uid, existing.st_gid) != 0) {
      // Only root may give a file away; others keep their own ownership.
    }
    if (::fchmod(file_.get(), existing.st_mode & 07777) != 0) {
      // A file system without permissions keeps its own.
    }
  }
}

// Nothing is held open on POSIX.
void ReplacementFile::HandleCloser::operator()(void*) const {}

ReplacementFile::~ReplacementFile() {
  if (temporary_.empty()) return;
  file_.Close();
  ::unlink(temporary_.c_str());
}

void ReplacementFile::Commit(Durability durability) {
  // kWithFileSystem leaves both to the SyncFileSystem that follows.
  const bool sync = durability == Durability::kNow;
  if ((sync && !SyncToDisk(file_.get())) || !file_.Close()) {
    throw EWriteError("Stream write error", SystemError(errno));
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw EFCreateError(CannotCreateFileMessage(path_, SystemError(errno)));
  }
  temporary_.clear();

  if (sync) {
    // The move itself reaches the disk only with the folder's entry.
    const std::string folder = ExtractFileDir(target_);
    FileDescriptor folder_fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC));
    if (folder_fd.valid()) SyncToDisk(folder_fd.get());
  }
}

void WriteFileReplacing(const std::string& path, std::string_view bytes,
                        const BytesWriter& writer) {
  // A device or a pipe is written into, as any program writes to it: a new
  // file in its place would put a plain file where, say, /dev/null was.
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISDIR(existing.st_mode)) {
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    FileDescriptor device(fd);
    if (!device.valid()) {
      throw EFCreateError(CannotCreateFileMessage(path, SystemError(errno)));
    }
    if (!writer(device.get(), bytes) || !device.Close()) {
      throw EWriteError("Stream write error");
    }
    return;
  }
  ReplacementFile replacement(path);
  if (!writer(replacement.fd(), bytes)) throw EWriteError("Stream write error");
  replacement.Commit(Durability::kNow);
}

}  // namespace torvalin
