// The Windows part of file_system: paths are UTF-8 handed to the W
// functions, and errors are Windows error numbers (GetLastError()), the
// causes the system's own texts name.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"
#include "platform/wide_text.h"
#include "platform/win32_handle.h"

namespace torvalin {

namespace fs = std::filesystem;

namespace internal {

// A path must be told that the text is UTF-8, or it would be taken in the
// ANSI code page.
fs::path ToPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string FromPath(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

size_t FileNameStart(std::string_view path) {
  size_t start = path.size();
  while (start > 0 && !IsFolderSeparator(path[start - 1]) &&
         path[start - 1] != ':') {
    --start;
  }
  return start;
}

}  // namespace internal

namespace {

// |path| for the W functions; a path beyond the limit, such as a temporary
// name beside a file whose own path is near it, gets the "\\?\" prefix
// when it is a full path with a drive.
std::wstring WidePath(const std::string& path) {
  if (!ExceedsWindowsPathLimit(path)) return WideFromUtf8(path);
  const std::string full = ExpandFileName(path);
  if (full.size() > 2 && full[1] == ':') return WideFromUtf8("\\\\?\\" + full);
  return WideFromUtf8(path);
}

std::error_code LastError() {
  return SystemError(static_cast<int>(GetLastError()));
}

int OpenNewFileExclusively(const std::string& path, DWORD attributes,
                           std::error_code& error) {
  Win32Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0,
                               nullptr, CREATE_NEW, attributes, nullptr));
  if (!file.valid()) {
    error = LastError();
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()),
                                 _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    error = SystemError(ERROR_TOO_MANY_OPEN_FILES);
    return -1;
  }
  file.release();  // the descriptor owns it now
  return fd;
}

}  // namespace

bool IsFolderSeparator(char c) { return c == '\\' || c == '/'; }

bool ExceedsSystemPathLimit(std::string_view path) {
  return ExceedsWindowsPathLimit(path) && !path.starts_with("\\\\?\\");
}

std::string HomeFolder() {
  const DWORD size = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
  if (size == 0) return std::string();
  std::wstring home(size, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(L"USERPROFILE", home.data(), size);
  if (length == 0 || length >= size) return std::string();
  home.resize(length);
  return Utf8FromWide(home);
}

bool MayCreateFilesIn(const std::string& folder) {
  // Windows tells it only by trying: a new file that goes when it is
  // closed.
  std::string path = folder;
  if (!path.empty() && !IsFolderSeparator(path.back())) path += '\\';
  TemporaryNames names;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string probe = names.Beside(path + "torvalin");
    const Win32Handle file(CreateFileW(WidePath(probe).c_str(), GENERIC_WRITE,
                                       0, nullptr, CREATE_NEW,
                                       FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file.valid()) return true;
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

void ForcePrivateDirectories(const std::string& dir) {
  if (!dir.empty()) ForceDirectories(dir);
}

std::string ExtractFileDir(std::string_view path) {
  const size_t start = internal::FileNameStart(path);
  if (start == 0) return std::string();
  const size_t last = start - 1;
  if (path[last] == ':') return std::string(path.substr(0, last + 1));
  // A root keeps its separator: "\x" gives "\", "C:\x" gives "C:\".
  if (last == 0 || path[last - 1] == ':') {
    return std::string(path.substr(0, last + 1));
  }
  return std::string(path.substr(0, last));
}

bool RemoveFile(const std::string& path) {
  // _wunlink, not fs::remove: a folder of that name must stay.
  return _wunlink(internal::ToPath(path).c_str()) == 0;
}

std::error_code SystemError(int number) {
  return std::error_code(number, std::system_category());
}

std::string SystemErrorText(std::error_code error) {
  std::string text;
  if (error.category() == std::system_category()) {
    wchar_t buffer[512] = {};
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error.value()), 0, buffer,
        sizeof(buffer) / sizeof(buffer[0]), nullptr);
    // The system's texts end with a line break.
    while (length > 0 && buffer[length - 1] <= L' ') --length;
    text = Utf8FromWide(std::wstring_view(buffer, length));
  } else {
    // An errno value of the C library, which has texts of its own.
    text = error.message();
  }
  if (text.empty()) return "Unknown error " + std::to_string(error.value());
  return text;
}

FileErrorCause FileErrorCauseOf(std::error_code error) {
  if (error == NotRegularFileError()) return FileErrorCause::kNotRegularFile;
  if (error.category() != std::system_category()) {
    return FileErrorCause::kOther;
  }
  switch (error.value()) {
    case ERROR_FILE_NOT_FOUND:
      return FileErrorCause::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
      return FileErrorCause::kInvalidPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FileErrorCause::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
      return FileErrorCause::kAccessDenied;
    default:
      return FileErrorCause::kOther;
  }
}

bool FileDescriptor::Close() {
  if (fd_ < 0) return true;
  return _close(release()) == 0;
}

FileStamp StampOfFile(const std::string& path) {
  // Opened for its attributes alone, shared with every other opener; a
  // folder opens only with FILE_FLAG_BACKUP_SEMANTICS.
  const Win32Handle file(
      CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return {};
  BY_HANDLE_FILE_INFORMATION information;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic,
                                    sizeof(basic))) {
    return {};
  }
  FileStamp stamp;
  stamp.exists = true;
  stamp.size = (static_cast<std::uintmax_t>(information.nFileSizeHigh) << 32) |
               information.nFileSizeLow;
  stamp.modified = basic.LastWriteTime.QuadPart;
  stamp.device = information.dwVolumeSerialNumber;
  stamp.file = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
               information.nFileIndexLow;
  // In 100 ns ticks; FAT keeps none and tells 0.
  stamp.changed = basic.ChangeTime.QuadPart;
  if (!ChangeTimeTellsRewrites(stamp.changed, 10'000'000)) {
    stamp.content = HashOfFile(path);
  }
  return stamp;
}

std::error_code SyncFileSystem(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(
      WidePath(folder.empty() ? std::string(".") : folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return SystemError(ERROR_DIRECTORY);
  }
  return {};
}

// The time of the last write may be set only when the writing handle is
// closed, so a version is never known here.
FileVersion VersionOf(int) { return FileVersion(); }

FileDescriptor OpenForReading(const std::string& path, std::error_code& error,
                              FileVersion& version) {
  version = FileVersion();
  return OpenForReading(path, error);
}

FileDescriptor OpenForReading(const std::string& path, std::error_code& error) {
  error.clear();
  // Readers may share the file; nobody may write to it while it is open,
  // and it cannot be opened while someone holds it open for writing
  // (ERROR_SHARING_VIOLATION, 32). A path of more than 259 characters is
  // refused as Windows refuses it without the "\\?\" prefix.
  if (ExceedsWindowsPathLimit(path)) {
    error = SystemError(ERROR_PATH_NOT_FOUND);
    return FileDescriptor();
  }
  const HANDLE handle =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = LastError();
    return FileDescriptor();
  }
  // A pipe or a device such as "CON" or "NUL" opens like a file, but a
  // read of it may wait for ever or never end.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    error = NotRegularFileError();
    return FileDescriptor();
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                 _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    error = SystemError(ERROR_TOO_MANY_OPEN_FILES);
  }
  return FileDescriptor(fd);
}

size_t ReadSome(int fd, char* buffer, size_t size, std::error_code& error) {
  // ReadFile, not _read: the C library would put its own errno in place of
  // the system's cause.
  error.clear();
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    error = SystemError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  DWORD count = 0;
  if (!ReadFile(handle, buffer, chunk, &count, nullptr)) {
    const DWORD code = GetLastError();
    // The end of a pipe's data is its end, not a failure.
    if (code != ERROR_BROKEN_PIPE && code != ERROR_HANDLE_EOF) {
      error = SystemError(static_cast<int>(code));
    }
    return 0;
  }
  return count;
}

bool WriteBytesTellingWhy(int fd, std::string_view bytes,
                          std::error_code& error) {
  // WriteFile, not _write: the C library would put its own errno (or
  // nothing, for a disk that takes only part of a write) in place of the
  // system's cause.
  error.clear();
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    error = SystemError(ERROR_INVALID_HANDLE);
    return false;
  }
  while (!bytes.empty()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
      error = LastError();
      return false;
    }
    if (written == 0) {
      error = SystemError(ERROR_DISK_FULL);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const unsigned int chunk =
        static_cast<unsigned int>(std::min<size_t>(bytes.size(), 1u << 30));
    const int written = _write(fd, bytes.data(), chunk);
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

  // Refuse what creating the file in place would refuse, before anything
  // is written.
  if (ExceedsWindowsPathLimit(path)) refuse(SystemError(ERROR_PATH_NOT_FOUND));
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
        refuse(SystemError(ERROR_ACCESS_DENIED));
      }
    }
    held_.reset(held.release());
  } else if (const DWORD error = GetLastError();
             error != ERROR_FILE_NOT_FOUND) {
    refuse(SystemError(static_cast<int>(error)));
  }

  attributes_ = attributes;
  // A leading dot hides nothing on Windows: the new file is hidden by its
  // attribute until it takes the old one's place.
  const DWORD hidden_attributes =
      (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_HIDDEN;

  const std::error_code exists = SystemError(ERROR_FILE_EXISTS);
  for (int attempt = 0; attempt < 100 && !file_.valid(); ++attempt) {
    temporary_ = names.Beside(target_);
    std::error_code error;
    file_ = FileDescriptor(
        OpenNewFileExclusively(temporary_, hidden_attributes, error));
    if (!file_.valid() && error != exists) refuse(error);
  }
  if (!file_.valid()) refuse(exists);
}

void ReplacementFile::HandleCloser::operator()(void* handle) const {
  CloseHandle(handle);
}

ReplacementFile::~ReplacementFile() {
  if (temporary_.empty()) return;
  file_.Close();
  DeleteFileW(WidePath(temporary_).c_str());
}

void ReplacementFile::Commit(Durability durability) {
  // Windows has no flush of a whole file system: kWithFileSystem flushes
  // the bytes here, before the move, as kNow does.
  const bool sync = durability == Durability::kNow;
  const bool flush = durability != Durability::kLeftToSystem;
  if ((flush && _commit(file_.get()) != 0) || !file_.Close()) {
    throw EWriteError("Stream write error",
                      SystemError(static_cast<int>(_doserrno)));
  }
  // The move keeps the file's attributes: it shows before it is in place.
  if (!SetFileAttributesW(WidePath(temporary_).c_str(), attributes_)) {
    throw EFCreateError(CannotCreateFileMessage(path_, LastError()));
  }
  held_.reset();
  const DWORD flags =
      MOVEFILE_REPLACE_EXISTING | (sync ? MOVEFILE_WRITE_THROUGH : 0);
  if (!MoveFileExW(WidePath(temporary_).c_str(), WidePath(target_).c_str(),
                   flags)) {
    throw EFCreateError(CannotCreateFileMessage(path_, LastError()));
  }
  temporary_.clear();
}

void WriteFileReplacing(const std::string& path, std::string_view bytes,
                        const BytesWriter& writer) {
  ReplacementFile replacement(path);
  if (!writer(replacement.fd(), bytes)) throw EWriteError("Stream write error");
  replacement.Commit(Durability::kNow);
}

}  // namespace torvalin
