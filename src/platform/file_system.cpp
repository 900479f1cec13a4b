#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
// windows.h makes DeleteFile a macro for DeleteFileW; ours is a function.
#undef DeleteFile

#include "platform/wide_text.h"
#include "platform/win32_handle.h"
#else
#include <unistd.h>
#endif

#include "platform/errors.h"

namespace torvalin {

namespace {

namespace fs = std::filesystem;

// Texts are UTF-8; on Windows a path must be told so, or it would be taken
// in the ANSI code page.
fs::path ToPath(const std::string& utf8) {
#ifdef _WIN32
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return fs::path(utf8);
#endif
}

std::string FromPath(const fs::path& path) {
#ifdef _WIN32
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
#else
  return path.string();
#endif
}

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

// strerror_r comes in two flavours: the GNU one returns the text, the XSI
// one fills the buffer and returns 0.
[[maybe_unused]] const char* StrerrorText(int result, const char* buffer) {
  return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* StrerrorText(const char* result, const char*) {
  return result;
}

#ifdef _WIN32
// The longest path Windows takes without the "\\?\" prefix.
constexpr size_t kMaxPath = 259;

bool IsTooLongForWindows(const std::string& path) {
  return path.size() > kMaxPath && WideFromUtf8(path).size() > kMaxPath;
}

// |path| for the W functions; a path beyond the limit, such as a temporary
// name beside a file whose own path is near it, gets the "\\?\" prefix
// when it is a full path with a drive.
std::wstring WidePath(const std::string& path) {
  if (!IsTooLongForWindows(path)) return WideFromUtf8(path);
  const std::string full = ExpandFileName(path);
  if (full.size() > 2 && full[1] == ':') return WideFromUtf8("\\\\?\\" + full);
  return WideFromUtf8(path);
}
#endif

#ifdef _WIN32
int OpenNewFileExclusively(const std::string& path, DWORD attributes) {
  // errno takes the Windows error number, as every message made from it
  // names the system's own cause.
  Win32Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0,
                               nullptr, CREATE_NEW, attributes, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_EXISTS ? EEXIST : static_cast<int>(error);
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()),
                                 _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    errno = ERROR_TOO_MANY_OPEN_FILES;
    return -1;
  }
  file.release();  // the descriptor owns it now
  return fd;
}
#else
int OpenNewFileExclusively(const std::string& path) {
  // 0666 lets the umask (and any default ACL of the folder) decide the
  // permissions of a new file, as for any file the user creates.
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}
#endif

bool SyncToDisk(int fd) {
#ifdef _WIN32
  return _commit(fd) == 0;
#else
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0;
#endif
}

void RemoveQuietly(const std::string& path) {
#ifdef _WIN32
  DeleteFileW(WidePath(path).c_str());
#else
  ::unlink(path.c_str());
#endif
}

// Six letters and digits that make a temporary name unique enough to be
// created with O_EXCL on the first try nearly always.
std::string RandomSuffix(std::mt19937& random) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kAlphabet[pick(random)];
  return suffix;
}

std::mt19937 SeededRandom() {
  std::seed_seq::result_type seed;
  try {
    seed = std::random_device()();
  } catch (const std::exception&) {
    seed = static_cast<std::seed_seq::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return std::mt19937(seed);
}

// "<folder>/.<name>.tmpXXXXXX", shortened so that the name still fits in
// one path component when |target|'s own name is near the limit.
std::string TemporaryPathBeside(const std::string& target,
                                const std::string& suffix) {
  size_t name_start = target.size();
  while (name_start > 0 && !IsSeparator(target[name_start - 1])) --name_start;
  constexpr size_t kMaxComponent = 255;
  const std::string tail = ".tmp" + suffix;
  const size_t room = kMaxComponent - 1 - tail.size();
  return target.substr(0, name_start) + "." + target.substr(name_start, room) +
         tail;
}

}  // namespace

std::string ExtractFileDir(std::string_view path) {
#ifdef _WIN32
  const size_t last = path.find_last_of("\\/:");
  if (last == std::string_view::npos) return std::string();
  if (path[last] == ':') return std::string(path.substr(0, last + 1));
  // A root keeps its separator: "\x" gives "\", "C:\x" gives "C:\".
  if (last == 0 || path[last - 1] == ':') {
    return std::string(path.substr(0, last + 1));
  }
  return std::string(path.substr(0, last));
#else
  const size_t last = path.rfind('/');
  if (last == std::string_view::npos) return std::string();
  if (last == 0) return "/";
  return std::string(path.substr(0, last));
#endif
}

bool ForceDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  const fs::path folder = ToPath(dir);
  std::error_code error;
  fs::create_directories(folder, error);
  // Only the outcome counts: a folder made meanwhile by someone else is as
  // good as one made here.
  return fs::is_directory(folder, error);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(ToPath(path), error);
  return fs::exists(status) && !fs::is_directory(status);
}

bool DirectoryExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(ToPath(path), error);
}

bool DeleteFile(const std::string& path) {
  // unlink, not fs::remove: a folder of that name must stay.
#ifdef _WIN32
  return _wunlink(ToPath(path).c_str()) == 0;
#else
  return ::unlink(path.c_str()) == 0;
#endif
}

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return std::string();
  std::error_code error;
  const fs::path absolute = fs::absolute(ToPath(path), error);
  if (error) return path;
  return FromPath(absolute.lexically_normal());
}

std::string SystemErrorText(int error_number) {
#ifdef _WIN32
  wchar_t buffer[512] = {};
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(error_number), 0, buffer,
                     sizeof(buffer) / sizeof(buffer[0]), nullptr);
  // The system's texts end with a line break.
  while (length > 0 && buffer[length - 1] <= L' ') --length;
  const std::string text = Utf8FromWide(std::wstring_view(buffer, length));
#else
  char buffer[256] = {};
  const char* result =
      StrerrorText(strerror_r(error_number, buffer, sizeof(buffer)), buffer);
  const std::string text = result == nullptr ? std::string() : result;
#endif
  if (text.empty()) return "Unknown error " + std::to_string(error_number);
  return text;
}

std::string CannotCreateFileMessage(const std::string& path, int error_number) {
  return "Cannot create file \"" + ExpandFileName(path) + "\". " +
         SystemErrorText(error_number);
}

FileDescriptor::~FileDescriptor() { Close(); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.release();
  }
  return *this;
}

int FileDescriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool FileDescriptor::Close() {
  if (fd_ < 0) return true;
  const int fd = release();
#ifdef _WIN32
  return _close(fd) == 0;
#else
  // Retrying close after EINTR could close a descriptor reused meanwhile.
  return ::close(fd) == 0;
#endif
}

FileDescriptor OpenForReading(const std::string& path) {
#ifdef _WIN32
  // Readers may share the file; nobody may write to it while it is open,
  // and it cannot be opened while someone holds it open for writing
  // (ERROR_SHARING_VIOLATION, 32). A path of more than 259 characters is
  // refused as Windows refuses it without the "\\?\" prefix.
  if (path.size() > 259 && WideFromUtf8(path).size() > 259) {
    errno = ERROR_PATH_NOT_FOUND;
    return FileDescriptor();
  }
  const HANDLE handle =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = static_cast<int>(GetLastError());
    return FileDescriptor();
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                 _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = ERROR_TOO_MANY_OPEN_FILES;
  }
  return FileDescriptor(fd);
#else
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  FileDescriptor file(fd);
  if (!file.valid()) return file;
  // A folder opens on Linux but is no file to read.
  struct stat status;
  if (::fstat(file.get(), &status) == 0 && S_ISDIR(status.st_mode)) {
    file.Close();
    errno = EISDIR;
  }
  return file;
#endif
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
#ifdef _WIN32
    const unsigned int chunk =
        static_cast<unsigned int>(std::min<size_t>(bytes.size(), 1u << 30));
    const int written = _write(fd, bytes.data(), chunk);
#else
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
#endif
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

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
  WriteFileReplacing(path, bytes, WriteAllBytes);
}

ReplacementFile::ReplacementFile(const std::string& path)
    : path_(path), target_(path) {
  auto refuse = [&path](int error_number) {
    throw EFCreateError(CannotCreateFileMessage(path, error_number));
  };

  // Refuse what creating the file in place would refuse, before anything
  // is written.
#ifdef _WIN32
  if (IsTooLongForWindows(path)) refuse(ERROR_PATH_NOT_FOUND);
  // Opened as creating it in place would open it, without emptying it: a
  // folder or a read-only file is denied, and one that another program
  // holds open is a sharing violation, all before anything is fetched.
  // Held so until the move, nobody else opens it meanwhile.
  Win32Handle held(CreateFileW(WideFromUtf8(path).c_str(),
                               GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (held.valid()) {
    // The new file keeps what the old one's attributes said (hidden, not
    // indexed, ...).
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(held.get(), &information)) {
      attributes =
          information.dwFileAttributes &
          (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
           FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
      if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
      // Windows refuses to write a read-only file even to administrators;
      // Wine run as root would not.
      if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        refuse(ERROR_ACCESS_DENIED);
      }
    }
    held_.reset(held.release());
  } else if (const DWORD error = GetLastError();
             error != ERROR_FILE_NOT_FOUND) {
    refuse(static_cast<int>(error));
  }
#else
  struct stat existing;
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) refuse(errno);
  if (exists) {
    if (S_ISDIR(existing.st_mode)) refuse(EISDIR);
    if (::access(path.c_str(), W_OK) != 0) refuse(errno);
    // access() grants root everything; a file nobody may write to is
    // read-only for this program whoever runs it.
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      refuse(EACCES);
    }
    // Through a symbolic link the file it points to is replaced, and the
    // link stays.
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      std::error_code error;
      const fs::path resolved = fs::canonical(ToPath(path), error);
      if (error) refuse(error.value());
      target_ = FromPath(resolved);
    }
  }
#endif

  std::mt19937 random = SeededRandom();
  for (int attempt = 0; attempt < 100 && !file_.valid(); ++attempt) {
    temporary_ = TemporaryPathBeside(target_, RandomSuffix(random));
#ifdef _WIN32
    file_ = FileDescriptor(OpenNewFileExclusively(temporary_, attributes));
#else
    file_ = FileDescriptor(OpenNewFileExclusively(temporary_));
#endif
    if (!file_.valid() && errno != EEXIST) refuse(errno);
  }
#ifdef _WIN32
  if (!file_.valid()) refuse(ERROR_FILE_EXISTS);
#else
  if (!file_.valid()) refuse(EEXIST);
#endif

#ifndef _WIN32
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
#endif
}

#ifdef _WIN32
void ReplacementFile::HandleCloser::operator()(void* handle) const {
  CloseHandle(handle);
}
#endif

ReplacementFile::~ReplacementFile() {
  if (temporary_.empty()) return;
  file_.Close();
  RemoveQuietly(temporary_);
}

void ReplacementFile::Commit(bool sync) {
  if ((sync && !SyncToDisk(file_.get())) || !file_.Close()) {
    throw EWriteError("Stream write error");
  }

#ifdef _WIN32
  held_.reset();
  const DWORD flags =
      MOVEFILE_REPLACE_EXISTING | (sync ? MOVEFILE_WRITE_THROUGH : 0);
  const int error_number = MoveFileExW(WidePath(temporary_).c_str(),
                                       WidePath(target_).c_str(), flags)
                               ? 0
                               : static_cast<int>(GetLastError());
#else
  const int error_number =
      ::rename(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno;
#endif
  if (error_number != 0) {
    throw EFCreateError(CannotCreateFileMessage(path_, error_number));
  }
  temporary_.clear();

#ifndef _WIN32
  if (sync) {
    // The move itself reaches the disk only with the folder's entry.
    const std::string folder = ExtractFileDir(target_);
    FileDescriptor folder_fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC));
    if (folder_fd.valid()) SyncToDisk(folder_fd.get());
  }
#endif
}

void WriteFileReplacing(const std::string& path, std::string_view bytes,
                        const BytesWriter& writer) {
#ifndef _WIN32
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
      throw EFCreateError(CannotCreateFileMessage(path, errno));
    }
    if (!writer(device.get(), bytes) || !device.Close()) {
      throw EWriteError("Stream write error");
    }
    return;
  }
#endif
  ReplacementFile replacement(path);
  if (!writer(replacement.fd(), bytes)) throw EWriteError("Stream write error");
  replacement.Commit(/*sync=*/true);
}

}  // namespace torvalin
