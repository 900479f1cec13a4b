// The part of file_system that is the same on every system; what differs
// is in file_system_posix.cpp and file_system_win32.cpp.
#include "platform/file_system.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/file_system_internal.h"

namespace torvalin {

namespace fs = std::filesystem;
using internal::FromPath;
using internal::ToPath;

namespace {

// A seed from the system's random device, or from the clock where there
// is none.
std::mt19937::result_type SystemSeed() {
  try {
    return std::random_device()();
  } catch (const std::exception&) {
    return static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

}  // namespace

bool FileVersion::SameAs(const FileVersion& other) const {
  return known && other.known && device == other.device && file == other.file &&
         size == other.size && modified_ns == other.modified_ns;
}

TemporaryNames::TemporaryNames() : random_(SystemSeed()) {}

TemporaryNames::TemporaryNames(std::mt19937::result_type seed)
    : random_(seed) {}

std::string TemporaryNames::Beside(const std::string& target) {
  // Six letters and digits make a temporary name unique enough to be
  // created exclusively on the first try nearly always.
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kAlphabet[pick(random_)];

  size_t name_start = target.size();
  while (name_start > 0 && !IsFolderSeparator(target[name_start - 1]))
    --name_start;
  constexpr size_t kMaxComponent = 255;
  const std::string tail = ".tmp" + suffix;
  const size_t room = kMaxComponent - 1 - tail.size();
  return target.substr(0, name_start) + "." + target.substr(name_start, room) +
         tail;
}

// Each system's part creates the new file (Create) and commits it.
ReplacementFile::ReplacementFile(const std::string& path)
    : path_(path), target_(path) {
  TemporaryNames names;
  Create(names);
}

ReplacementFile::ReplacementFile(const std::string& path, TemporaryNames& names)
    : path_(path), target_(path) {
  Create(names);
}

namespace {

// The errors of this layer's own, which no system names.
class FileKindCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "torvalin.file"; }
  std::string message(int /*value*/) const override {
    return "Not a regular file";
  }
};

// Length in UTF-16 units of the UTF-8 text |utf8|.
size_t Utf16Length(std::string_view utf8) {
  size_t length = 0;
  for (char c : utf8) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++length;  // a lead or ASCII byte
    if (byte >= 0xF0) ++length;           // a surrogate pair
  }
  return length;
}

}  // namespace

std::error_code NotRegularFileError() {
  static const FileKindCategory category;
  return std::error_code(1, category);
}

bool ExceedsWindowsPathLimit(std::string_view path) {
  // No UTF-16 text is longer than its UTF-8 form.
  return path.size() > kWindowsMaxPath && Utf16Length(path) > kWindowsMaxPath;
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

bool ChangeTimeTellsRewrites(std::int64_t changed,
                             std::int64_t ticks_per_second) {
  // A clock of whole seconds puts two rewrites within one second at the
  // same time; a finer one lands on a whole second only once in millions.
  return changed != 0 && changed % ticks_per_second != 0;
}

std::optional<std::string> ReadToEnd(int fd, std::uint64_t max_bytes,
                                     std::error_code& error) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const size_t count = ReadSome(fd, buffer, sizeof buffer, error);
    if (error) return std::nullopt;
    if (count == 0) return bytes;
    if (count > max_bytes - bytes.size()) {
      error = std::make_error_code(std::errc::file_too_large);
      return std::nullopt;
    }
    bytes.append(buffer, count);
  }
}

std::uint64_t HashOfFile(const std::string& path) {
  std::error_code error;
  const FileDescriptor file = OpenForReading(path, error);
  if (!file.valid()) return 0;
  std::uint64_t hash = 14695981039346656037ull;
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const size_t count =
        ReadSome(file.get(), buffer.data(), buffer.size(), error);
    if (error) return 0;
    if (count == 0) break;
    for (size_t i = 0; i < count; ++i) {
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    }
  }
  // 0 stands for "not hashed".
  return hash == 0 ? 1 : hash;
}

bool DirectoryExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(ToPath(path), error);
}

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return std::string();
  std::error_code error;
  const fs::path absolute = fs::absolute(ToPath(path), error);
  if (error) return path;
  return FromPath(absolute.lexically_normal());
}

std::string CannotCreateFileMessage(const std::string& path,
                                    std::error_code error) {
  return "Cannot create file \"" + ExpandFileName(path) + "\". " +
         SystemErrorText(error);
}

std::string CannotWriteFileMessage(const std::string& path,
                                   std::error_code error) {
  return "Cannot write file \"" + ExpandFileName(path) + "\". " +
         SystemErrorText(error);
}

std::string CannotOpenFileMessage(const std::string& path,
                                  std::error_code error) {
  return "Cannot open file \"" + ExpandFileName(path) + "\". " +
         SystemErrorText(error);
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

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
  WriteFileReplacing(path, bytes, WriteAllBytes);
}

std::string ExtractFileName(std::string_view path) {
  std::string_view name = path.substr(ExtractFileDir(path).size());
  while (!name.empty() && IsFolderSeparator(name.front())) {
    name.remove_prefix(1);
  }
  return std::string(name);
}

std::string PathBeside(std::string_view path, std::string_view name) {
  std::string beside(
      path.substr(0, path.size() - ExtractFileName(path).size()));
  beside += name;
  return beside;
}

}  // namespace torvalin
