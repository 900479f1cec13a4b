// The few file and folder operations the program needs, with the results
// it relies on, and the crash-safe whole-file write behind every save.
#ifndef TORVALIN_PLATFORM_FILE_SYSTEM_H_
#define TORVALIN_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace torvalin {

// True when |c| separates the folders of a path: "/", on Windows also "\".
bool IsFolderSeparator(char c);

// The longest path, in UTF-16 units, that Windows takes without the "\\?\"
// prefix: MAX_PATH (260) less the terminating null.
inline constexpr size_t kWindowsMaxPath = 259;

// True when |path| (UTF-8) is longer than kWindowsMaxPath counted in UTF-16
// units, as Windows counts it. The same on every system.
bool ExceedsWindowsPathLimit(std::string_view path);

// True when this system refuses |path| for its length alone: on Windows a
// path beyond kWindowsMaxPath that lacks the "\\?\" prefix, elsewhere one
// of PATH_MAX bytes or more or with a component longer than NAME_MAX.
bool ExceedsSystemPathLimit(std::string_view path);

// The user's home folder ($HOME, else the user database; %USERPROFILE% on
// Windows); "" when the system does not tell it.
std::string HomeFolder();

// True when this user may create files in |folder|.
bool MayCreateFilesIn(const std::string& folder);

// Creates |dir| and its missing parents, each open to this user alone
// (mode 0700 on POSIX; on Windows the permissions they inherit). Failures
// are left to what the caller does next in that folder, which reports them.
void ForcePrivateDirectories(const std::string& dir);

// The folder part of |path|: the text before its last separator ("/"; on
// Windows also "\" or a drive's ":", which is kept). A root keeps its
// separator ("/x" gives "/", "C:\x" gives "C:\"). A path without any
// separator has an empty folder part.
std::string ExtractFileDir(std::string_view path);

// The file name part of |path|: what follows its folder part and the
// separators after it ("/a/b.txt" and, on Windows, "C:b.txt" give
// "b.txt").
std::string ExtractFileName(std::string_view path);

// The path of the file |name| in the folder of |path|: |path| with its
// file name part replaced ("/a/b.csv" and "Tariffs.csv" give
// "/a/Tariffs.csv", "b.csv" gives "Tariffs.csv").
std::string PathBeside(std::string_view path, std::string_view name);

// Creates |dir| together with all its missing parent folders. True when the
// folder exists afterwards; false for the empty text.
bool ForceDirectories(const std::string& dir);

// True when something other than a folder exists at |path|; a symbolic
// link counts as what it points to (a dangling link is no file).
bool FileExists(const std::string& path);

// True when a folder exists at |path| (a link to a folder counts).
bool DirectoryExists(const std::string& path);

// What tells that a file has changed: its size and modification time,
// which a rewrite to the same size may keep (a file system whose clock
// ticks in seconds, or a writer that sets the old time again); so also
// the file's identity and the time of its last change, which no writer
// sets back (POSIX st_dev, st_ino and st_ctim; Windows the volume, the
// file index and FILE_BASIC_INFO's ChangeTime). Where that time is not
// told or too coarse to tell two rewrites apart (zero, or whole seconds),
// a hash of the file's bytes stands in for it. A file that is not there
// has the stamp of none, equal to every other missing file's.
struct FileStamp {
  bool exists = false;
  std::uintmax_t size = 0;
  std::int64_t modified = 0;  // in the file system's own clock ticks
  std::uint64_t device = 0;
  std::uint64_t file = 0;     // the file's number on |device|
  std::int64_t changed = 0;   // last change of content or metadata, in ticks
  std::uint64_t content = 0;  // hash of the bytes, 0 where |changed| serves

  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOfFile(const std::string& path);

// True when a change time of |changed| ticks of the file system's clock
// tells rewrites apart: it is known (not 0) and finer than whole seconds.
bool ChangeTimeTellsRewrites(std::int64_t changed,
                             std::int64_t ticks_per_second);

// A 64-bit hash (FNV-1a) of the bytes of the file at |path|; 0 when it
// cannot be read.
std::uint64_t HashOfFile(const std::string& path);

// Flushes to the disk everything written to the file system that holds
// |folder| (syncfs on Linux, sync on other POSIX systems), so that files
// written there and moved into place without a flush of their own survive
// a power cut. On Windows, which has no such call, the files are flushed
// one by one before their move (Durability::kWithFileSystem) and this only
// checks that the folder is there. The error, or none.
std::error_code SyncFileSystem(const std::string& folder);

// Removes the file at |path|. True when it was removed.
bool RemoveFile(const std::string& path);

// |path| made absolute against the working folder and lexically
// normalised ("." and ".." resolved, no links followed). "" stays "".
std::string ExpandFileName(const std::string& path);

// |number| as an error_code: a Windows error number (GetLastError()) in
// std::system_category() on Windows, an errno value in
// std::generic_category() elsewhere. Every error this layer reports is one.
std::error_code SystemError(int number);

// The error of a file that is there but is no regular file (a named pipe,
// a device, a socket), which the program never reads: its reads could
// block for ever or never end. Not one of the system's own errors.
std::error_code NotRegularFileError();

// The operating system's description of |error|: strerror's text on
// Linux; on Windows the system's own text (FormatMessageW) of a Windows
// error number, as "Cannot create file" names the cause there. An error of
// this layer's own (NotRegularFileError) has its own text.
std::string SystemErrorText(std::error_code error);

// "Cannot create file "<full path>". <description>", the message of a file
// that could not be created.
std::string CannotCreateFileMessage(const std::string& path,
                                    std::error_code error);

// "Cannot write file "<full path>". <description>", the message of a file
// whose bytes could not be written (a full disk, a failing one).
std::string CannotWriteFileMessage(const std::string& path,
                                   std::error_code error);

// "Cannot open file "<full path>". <description>", the message of a file
// that is there but cannot be opened.
std::string CannotOpenFileMessage(const std::string& path,
                                  std::error_code error);

// What a failed open or read of a file came from, as far as the
// program's messages tell the causes apart.
enum class FileErrorCause {
  kFileNotFound,      // the file is missing
  kInvalidPath,       // a folder of the path is missing or too long
  kTooManyOpenFiles,  // the process has no descriptor left
  kAccessDenied,      // the user may not read it
  kNotRegularFile,    // NotRegularFileError
  kOther,
};
FileErrorCause FileErrorCauseOf(std::error_code error);

// An open file descriptor, closed when the object goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();

  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int release();

  // Closes the descriptor; false (errno set) when the close reported an
  // error, which for a written file may be a late write error.
  bool Close();

 private:
  int fd_ = -1;
};

// What tells a file apart from any other and one content of it from the
// next without reading it: the device and file number, the size and the
// time of the last change of content. Known only where the system tells
// all of it (not on Windows, where the time of the last write may lag).
// A rewrite in place to the same size within one tick of the file
// system's clock (a few milliseconds on Linux) keeps the version.
struct FileVersion {
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;

  // Equal only when both are known and every part is the same.
  bool SameAs(const FileVersion& other) const;
};

// The version of the file open as |fd|; not known when it cannot be told.
FileVersion VersionOf(int fd);

// Bytes a program has just written into a file as the whole of its content,
// with the version the file had once they were written.
struct WrittenContent {
  FileVersion version;
  std::string_view bytes;
};

// Opens |path| for reading in binary mode. On failure the result is not
// valid() and |error| tells why: on Windows a Windows error number (2 not
// found, 3 path not found, 5 access denied, 32 held open for writing by
// another program, ...), as the reader's messages name those. A folder
// gives EISDIR (Linux); anything else that is not a regular file is
// refused with NotRegularFileError without waiting (a named pipe without
// a writer would hold the open itself).
FileDescriptor OpenForReading(const std::string& path, std::error_code& error);

// The same, also telling the version of the file opened (not known when
// the open fails), from the very look that tells a file from a folder.
FileDescriptor OpenForReading(const std::string& path, std::error_code& error,
                              FileVersion& version);

// Reads up to |size| bytes from |fd| into |buffer|, again when a signal
// cuts the read short. The number of bytes read, 0 at the end of the file
// and when the read fails, which |error| then tells (cleared otherwise).
size_t ReadSome(int fd, char* buffer, size_t size, std::error_code& error);

// The bytes of |fd| from where it stands to its end: the one whole-file
// read, which every reader of a whole file bounds. nullopt when a read
// fails, which |error| then tells, or when there are more than
// |max_bytes|: |error| is then std::errc::file_too_large.
std::optional<std::string> ReadToEnd(int fd, std::uint64_t max_bytes,
                                     std::error_code& error);

// Writes all of |bytes| to |fd|; false (errno set) when a write fails.
using BytesWriter = std::function<bool(int fd, std::string_view bytes)>;
bool WriteAllBytes(int fd, std::string_view bytes);

// WriteAllBytes telling the system's cause of a failed write in |error| (as
// SystemError; cleared on success).
bool WriteBytesTellingWhy(int fd, std::string_view bytes,
                          std::error_code& error);

// How far a ReplacementFile's Commit takes its bytes and its move.
enum class Durability {
  kLeftToSystem,  // the system writes them out when it likes
  kNow,           // flushed to the disk before Commit returns
  // Flushed by the next SyncFileSystem of the file's folder, which flushes
  // many files at once; on Windows, which has no such call, the bytes are
  // flushed (FlushFileBuffers) before the move.
  kWithFileSystem,
};

// The names of the new files that ReplacementFile writes beside the ones
// they replace. One generator, seeded once, serves every name: a run that
// replaces thousands of files sets up no random device for each. A name
// is only a proposal; ReplacementFile creates it exclusively and asks for
// another when a file of that name exists.
class TemporaryNames {
 public:
  TemporaryNames();  // seeded from the system's random device
  explicit TemporaryNames(std::mt19937::result_type seed);

  // "<folder>/.<name>.tmpXXXXXX" beside |target|, XXXXXX six letters or
  // digits, the name shortened so that it still fits in one path
  // component when |target|'s own name is near the limit.
  std::string Beside(const std::string& target);

 private:
  std::mt19937 random_;
};

// A new file beside |path| that takes its place only once it is complete,
// so that |path| never holds half a file. Creating it refuses what creating
// |path| in place would refuse, with EFCreateError "Cannot create file
// "<full path>". <cause>": |path| names a folder, the file there is
// read-only, or its folder is missing or not writable; on Windows also when
// another program holds it open, which is checked at once and the file
// then held open, shared with nobody, until it is replaced. It takes the
// permissions (and, where allowed, the owner) of the file it replaces; a
// symbolic link stays and the file it points to is replaced. Until then it
// is hidden: its name is "." + the file's name + ".tmp" + six letters or
// digits, and on Windows, where a leading dot hides nothing, it has the
// hidden attribute, which the file in place has only if the old one had.
// Unless committed, it is removed when the object goes.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::string& path);
  // The same, its name drawn from |names|.
  ReplacementFile(const std::string& path, TemporaryNames& names);
  ~ReplacementFile();

  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // The new file, open for writing.
  int fd() const { return file_.get(); }

  // Closes the new file and moves it over |path|, its bytes and the move
  // flushed to the disk as |durability| says. Throws EWriteError "Stream
  // write error" (with the system's cause) when flushing or closing fails,
  // EFCreateError when the move fails; the new file is removed then.
  void Commit(Durability durability);

 private:
  // The constructors' work: checks |path_| and creates the new file.
  void Create(TemporaryNames& names);

  std::string path_;       // as given, for messages
  std::string target_;     // what is replaced: |path_|, or a link's file
  std::string temporary_;  // the new file; empty once committed
  FileDescriptor file_;
  struct HandleCloser {
    void operator()(void* handle) const;
  };
  // The file being replaced, held open on Windows so that nobody opens it
  // before the move; null elsewhere.
  std::unique_ptr<void, HandleCloser> held_;
  // On Windows the attributes the new file takes once in place; until then
  // it is hidden as well. Unused elsewhere.
  [[maybe_unused]] unsigned long attributes_ = 0;
};

// Replaces the content of the file at |path| with |bytes| so that a crash
// or a failure never leaves a half-written file: the bytes go into a new
// file beside it, are flushed to the disk, take the permissions of the
// file they replace (a new file those of the umask), and only then take
// its place. On failure the temporary file is removed and the file at
// |path| is left as it was. What is no regular file (a device such as
// /dev/null, a named pipe) is written into instead, and stays what it is.
// Throws EFCreateError "Cannot create file "<full path>". <cause>" when the
// file cannot be created (its folder is missing or not writable, |path|
// names a folder, the existing file is read-only), and EWriteError
// "Stream write error" when writing or flushing the bytes fails.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

// The same with the bytes written by |writer|, so tests can make the write
// fail.
void WriteFileReplacing(const std::string& path, std::string_view bytes,
                        const BytesWriter& writer);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_FILE_SYSTEM_H_
