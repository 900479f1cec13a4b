/*
 * Checks the platform layer's helpers for paths, folders, reading and replacing files, mostly
 * against real files. The path functions are pure text work and run through tables, while the
 * tests that touch the disk build on a fixture that owns a temporary folder. A second fixture
 * derives from it for the replacement of files, where a new file is written beside the old one and
 * takes its place on commit, so that a failure leaves the old content and no stray file.
 * Conditional blocks hold the differing expectations of Windows and of other systems, such as
 * separators, error numbers and permissions.
 */
#include "platform/file_system.h"
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <pwd.h>
#endif

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/change_clock.h"
#include "support/scoped_environment.h"
#include "support/system_errors.h"
#include "support/temp_folder.h"
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "platform/wide_text.h"
#include "platform/win32_handle.h"
#else
#include <fcntl.h>
#endif

namespace torvalin {
namespace {

#ifndef _WIN32
using testing::PermissionBits;
#endif
using testing::FsPath;
using testing::kErrorAccessDenied;
using testing::kErrorIsAFolder;
using testing::kErrorNoSuchFolder;
using testing::kErrorNotAFolder;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Asks the standard library, not the code under test, so that the expected absolute paths are
// found independently.
std::string WorkingFolder() { return std::filesystem::current_path().string(); }

TEST(ExtractFileDirTest, FolderPartOfPaths) {
  struct Case {
    const char* path;
    const char* folder;
  };
  // The separator before the name is dropped, except where it is the root: "/x" gives "/", not an
  // empty text. A trailing separator means an empty name, so "/tmp/Gas/" gives "/tmp/Gas". On
  // Windows the drive's colon also ends the folder part, and "C:\\" keeps its backslash, because
  // "C:" alone means the current folder of that drive.
  const Case cases[] = {
      {"", ""},
      {"Gas", ""},
      {"/tmp/Gas", "/tmp"},
      {"/tmp/Gaslog_2024-03-04.txt", "/tmp"},
      {"/tmp/Gas/", "/tmp/Gas"},
      {"/x", "/"},
      {"/", "/"},
      {"a/b/c", "a/b"},
      {"./x", "."},
#ifdef _WIN32
      {"C:\\Temp\\Gas", "C:\\Temp"},
      {"C:\\Gas", "C:\\"},
      {"C:Gas", "C:"},
      {"C:\\Temp/Gas", "C:\\Temp"},
      {"\\Gas", "\\"},
#else
      // Only "/" separates on Linux.
      {"C:\\Temp\\Gas", ""},
      {"dir:name", ""},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileDir(c.path), c.folder) << "path: " << c.path;
  }
}

TEST(ExtractFileNameTest, NamePartOfPaths) {
  struct Case {
    const char* path;
    const char* name;
  };
  // The name is what follows the last separator, so a path that ends in one has an empty name. On
  // Windows a drive's colon ends the folder part too: "C:torvalin.exe" gives "torvalin.exe", while
  // elsewhere "dir:name" is one name.
  const Case cases[] = {
      {"", ""},
      {"Values.csv", "Values.csv"},
      {"/home/anna/Gas/Values.csv", "Values.csv"},
      {"/x", "x"},
      {"/", ""},
      {"a//b", "b"},
      {"/tmp/Gas/", ""},
#ifdef _WIN32
      {"C:\\Program Files\\Torvalin\\ABCD.EXE", "ABCD.EXE"},
      {"C:torvalin.exe", "torvalin.exe"},
      {"C:\\Temp/Values.csv", "Values.csv"},
#else
      {"/srv/gas\\Values.csv", "gas\\Values.csv"},
      {"dir:name", "dir:name"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << "path: " << c.path;
  }
}

TEST(PathBesideTest, ReplacesTheFileNamePart) {
  struct Case {
    const char* path;
    const char* beside;
  };
  // Everything before the name is kept as written. A bare name gets no folder put before it, the
  // double slash in "a//Values.csv" stays, and "C:Values.csv" gets no backslash, which would turn
  // a path relative to the drive's current folder into one at its root.
  const Case cases[] = {
      {"Values.csv", "Tariffs.csv"},
      {"/home/anna/Gas/Values.csv", "/home/anna/Gas/Tariffs.csv"},
      {"/Values.csv", "/Tariffs.csv"},
      {"a//Values.csv", "a//Tariffs.csv"},
#ifdef _WIN32
      {"C:\\Gas\\Values.csv", "C:\\Gas\\Tariffs.csv"},
      {"C:Values.csv", "C:Tariffs.csv"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathBeside(c.path, "Tariffs.csv"), c.beside) << c.path;
  }
}

TEST(IsFolderSeparatorTest, SlashEverywhereBackslashOnWindows) {
  EXPECT_TRUE(IsFolderSeparator('/'));
#ifdef _WIN32
  EXPECT_TRUE(IsFolderSeparator('\\'));
#else
  EXPECT_FALSE(IsFolderSeparator('\\'));
#endif
  // The colon is no folder separator on any system, although the Windows cases above show that a
  // drive's colon ends the folder part of a path. The number is printed on failure because '\0'
  // would not be readable.
  for (char c : {':', '.', 'a', ' ', '\0'}) {
    EXPECT_FALSE(IsFolderSeparator(c)) << static_cast<int>(c);
  }
}

// 259 UTF-16 units pass, 260 do not, counted as Windows counts them: "ä"
// (two bytes) is one unit, "😀" (four bytes) two.
TEST(WindowsPathLimitTest, CountsUtf16Units) {
  // Windows' MAX_PATH of 260 counts the terminating null, which leaves 259 units for the path
  // itself.
  EXPECT_EQ(kWindowsMaxPath, 259u);
  struct Case {
    std::string path;
    bool exceeds;
  };
  const std::string umlaut = "\xC3\xA4";
  const std::string emoji = "\xF0\x9F\x98\x80";
  std::string umlauts;
  for (int i = 0; i < 259; ++i) umlauts += umlaut;
  std::string emojis;
  for (int i = 0; i < 129; ++i) emojis += emoji;
  // The 259 umlauts take 518 bytes yet pass, so a count of bytes would fail here. The 129 emojis
  // make 258 units: one more letter gives 259, which passes, and two give 260, which does not.
  // Counting code points would see just 131 there and wrongly let it through.
  const Case cases[] = {
      {"", false},
      {std::string(259, 'a'), false},
      {std::string(260, 'a'), true},
      {umlauts, false},
      {umlauts + "a", true},
      {emojis + "a", false},
      {emojis + "ab", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExceedsWindowsPathLimit(c.path), c.exceeds)
        << c.path.size() << " bytes";
  }
}

TEST(SystemPathLimitTest, RefusesWhatTheSystemRefuses) {
  const std::string long_path = "C:\\" + std::string(300, 'n');
#ifdef _WIN32
  EXPECT_TRUE(ExceedsSystemPathLimit(long_path));
  EXPECT_FALSE(ExceedsSystemPathLimit("\\\\?\\" + long_path));
  EXPECT_FALSE(ExceedsSystemPathLimit(std::string(259, 'a')));
  EXPECT_TRUE(ExceedsSystemPathLimit(std::string(260, 'a')));
#else
  // Here a single name may have 255 bytes and no more. The path of 261 bytes is refused for its
  // last name, though its whole length is far below PATH_MAX.
  EXPECT_FALSE(ExceedsSystemPathLimit("/tmp/" + std::string(255, 'n')));
  EXPECT_TRUE(ExceedsSystemPathLimit("/tmp/" + std::string(256, 'n')));
  // Each name has 100 bytes and is allowed by itself, so just the whole length can cause the
  // refusal. PATH_MAX counts the terminating null, hence the longest accepted path has PATH_MAX -
  // 1 bytes.
  std::string deep;
  while (deep.size() < PATH_MAX) deep += "/" + std::string(100, 'd');
  EXPECT_TRUE(ExceedsSystemPathLimit(deep));
  EXPECT_FALSE(ExceedsSystemPathLimit(deep.substr(0, PATH_MAX - 1)));
#endif
}

TEST(ExpandFileNameTest, MakesAbsoluteAndNormalises) {
  // An empty path stays empty. Were it expanded to the working folder, a file name that was never
  // set would turn into a real path.
  EXPECT_EQ(ExpandFileName(""), "");
#ifdef _WIN32
  // Windows writes a full path with its own separator.
  EXPECT_EQ(ExpandFileName("a/../b/./c.csv"), WorkingFolder() + "\\b\\c.csv");
  EXPECT_EQ(ExpandFileName("x.csv"), WorkingFolder() + "\\x.csv");
  EXPECT_EQ(ExpandFileName("C:\\Temp\\x\\..\\y.csv"), "C:\\Temp\\y.csv");
  EXPECT_EQ(ExpandFileName("C:/Temp/y.csv"), "C:\\Temp\\y.csv");
#else
  // The dots are resolved in the text: "a/.." cancels out and "./" falls away. The test creates
  // neither folder, so the result cannot depend on their being there.
  EXPECT_EQ(ExpandFileName("a/../b/./c.csv"), WorkingFolder() + "/b/c.csv");
  EXPECT_EQ(ExpandFileName("x.csv"), WorkingFolder() + "/x.csv");
  EXPECT_EQ(ExpandFileName("/tmp//x/../y.csv"), "/tmp/y.csv");
  EXPECT_EQ(ExpandFileName("/tmp/y.csv"), "/tmp/y.csv");
#endif
}

#ifdef _WIN32
// The system's own texts of Windows error numbers, without the line break
// FormatMessageW ends them with (Windows and Wine word them differently).
TEST(SystemErrorTextTest, DescribesErrorNumbers) {
  const std::string denied = SystemErrorText(SystemError(ERROR_ACCESS_DENIED));
  // Either wording is accepted, since the text comes from the system that runs the test. It is
  // kept in a variable because the message below must end in the very same text.
  EXPECT_TRUE(denied == "Access is denied." || denied == "Access denied.")
      << denied;
  const std::string not_found =
      SystemErrorText(SystemError(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(not_found == "The system cannot find the path specified." ||
              not_found == "Path not found.")
      << not_found;
  const std::string sharing =
      SystemErrorText(SystemError(ERROR_SHARING_VIOLATION));
  EXPECT_NE(sharing, denied);
  EXPECT_TRUE(sharing.ends_with(".")) << sharing;
  // A number the system has no text for still gets a message, with the number in decimal:
  // 0x7fff0000 is 2147418112.
  EXPECT_EQ(SystemErrorText(SystemError(0x7fff0000)),
            "Unknown error 2147418112");
  EXPECT_EQ(
      CannotCreateFileMessage("rel/x.csv", SystemError(ERROR_ACCESS_DENIED)),
      "Cannot create file \"" + WorkingFolder() + "\\rel\\x.csv\". " + denied);
  // The C library's own numbers keep their own texts; Windows would name
  // another cause by the same number (13 is ERROR_INVALID_DATA there).
  EXPECT_EQ(SystemErrorText(std::error_code(EACCES, std::generic_category())),
            "Permission denied");
  EXPECT_NE(SystemErrorText(SystemError(EACCES)), "Permission denied");
}
#else
TEST(SystemErrorTextTest, DescribesErrorNumbers) {
  EXPECT_EQ(SystemErrorText(SystemError(ENOENT)), "No such file or directory");
  EXPECT_EQ(SystemErrorText(SystemError(EACCES)), "Permission denied");
  // The wording for an unknown number is the C library's own, so the test asks just for some text.
  EXPECT_FALSE(SystemErrorText(SystemError(123456)).empty());
  // The message names the absolute path even when the caller passed a relative one, so the user
  // can see which folder was meant.
  EXPECT_EQ(CannotCreateFileMessage("rel/x.csv", SystemError(EISDIR)),
            "Cannot create file \"" + WorkingFolder() +
                "/rel/x.csv\". Is a directory");
}
#endif

// GoogleTest builds a new fixture object for every test, so each starts with an empty folder of
// its own and files cannot leak from one test to the next.
class FileSystemTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(FileSystemTest, ForceDirectoriesCreatesMissingParents) {
  const std::string nested = folder_.Path("a/b/c");
  EXPECT_TRUE(ForceDirectories(nested));
  EXPECT_TRUE(DirectoryExists(nested));
  // A folder that already exists counts as success, so callers need not check first.
  EXPECT_TRUE(ForceDirectories(nested));  // already there
  // The trailing slash must not be taken for one more, nameless folder.
  EXPECT_TRUE(ForceDirectories(folder_.Path("d/e/")));
  EXPECT_TRUE(DirectoryExists(folder_.Path("d/e")));

  WriteBytes(folder_.Path("file"), "x");
  // A plain file stands where a parent folder is needed. The call must report that and not replace
  // the file.
  EXPECT_FALSE(ForceDirectories(folder_.Path("file/sub")));
  EXPECT_FALSE(ForceDirectories(""));
}

// A rewrite to the same size whose writer sets the old modification time
// again (or that falls within one tick of a coarse clock such as FAT's two
// seconds) still changes the stamp, in place or as a new file.
TEST_F(FileSystemTest, StampTellsASameSizeRewriteWithItsOldTimeSetBack) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    bool in_place;
  } cases[] = {{"rewritten in place", true}, {"replaced by a new file", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use the same path, so the second starts by overwriting what the first left and
    // takes its own stamp before the change.
    const std::string path = folder_.Path("Values.csv");
    WriteBytes(path, "2024-03-01;160\r\n");
    // A whole second, which every way of setting a time keeps.
    const auto old_time = std::chrono::floor<std::chrono::seconds>(
        fs::last_write_time(FsPath(path)));
    fs::last_write_time(FsPath(path), old_time);
    const FileStamp before = StampOfFile(path);
    // The wait has to come after the first stamp and before the rewrite. Without it both writes
    // could fall within one tick of the file system's change clock, and the stamps might come out
    // equal by chance.
    testing::WaitForTheChangeClockToPass(path, folder_.Path("probe"));
    if (c.in_place) {
      WriteBytes(path, "2024-03-01;170\r\n");
    } else {
      // The new file is complete before the rename, which then puts another file under the old
      // name.
      WriteBytes(folder_.Path("new"), "2024-03-01;170\r\n");
      fs::rename(FsPath(folder_.Path("new")), FsPath(path));
    }
    fs::last_write_time(FsPath(path), old_time);
    const FileStamp after = StampOfFile(path);

    ASSERT_TRUE(after.exists);
    // Size and modification time are equal by design, so a stamp of those two alone would miss the
    // rewrite. The inequality below must therefore come from something else that the stamp holds.
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.modified, before.modified);
    EXPECT_NE(after, before);
    EXPECT_EQ(StampOfFile(path), after) << "an unchanged file keeps its stamp";
  }
  // A missing file gives the default stamp, which lets a caller compare stamps without asking
  // first whether the file exists.
  EXPECT_EQ(StampOfFile(folder_.Path("missing")), FileStamp());
}

// Where the change time cannot tell rewrites apart, the bytes' hash does.
TEST(ChangeTimeTest, OnlyAKnownTimeFinerThanSecondsTellsRewrites) {
  // What counts is the remainder below a whole second. 1'700'000'000 s plus 4'000'000 ns leaves
  // 4'000'000 and tells rewrites apart; the same time without that part leaves 0 and does not,
  // since the clock may be counting in whole seconds. In ticks of 100 ns there are 10'000'000 to a
  // second, so a remainder of 1 is enough. A time of 0 means that none is known.
  const struct {
    const char* name;
    std::int64_t changed;
    std::int64_t ticks_per_second;
    bool tells;
  } cases[] = {
      {"not told", 0, 1'000'000'000, false},
      {"whole seconds in ns", 1'700'000'000LL * 1'000'000'000, 1'000'000'000,
       false},
      {"nanoseconds", 1'700'000'000LL * 1'000'000'000 + 4'000'000,
       1'000'000'000, true},
      {"whole seconds in 100 ns ticks", 133'000'000'000'000'000, 10'000'000,
       false},
      {"100 ns ticks", 133'000'000'000'000'001, 10'000'000, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangeTimeTellsRewrites(c.changed, c.ticks_per_second), c.tells)
        << c.name;
  }
}

TEST_F(FileSystemTest, HashOfFileTellsContentsOfOneSizeApart) {
  // The first two texts differ in one digit and have the same length, so their size cannot tell
  // them apart. The third repeats the first under another name, which shows that the name does not
  // enter the hash.
  WriteBytes(folder_.Path("a"), "2024-03-01;160\r\n");
  WriteBytes(folder_.Path("b"), "2024-03-01;170\r\n");
  WriteBytes(folder_.Path("c"), "2024-03-01;160\r\n");
  EXPECT_NE(HashOfFile(folder_.Path("a")), HashOfFile(folder_.Path("b")));
  EXPECT_EQ(HashOfFile(folder_.Path("a")), HashOfFile(folder_.Path("c")));
  // The value 0 stands for a file that could not be hashed, so a real content has to give
  // something else here.
  EXPECT_NE(HashOfFile(folder_.Path("a")), 0u);
  EXPECT_EQ(HashOfFile(folder_.Path("missing")), 0u);
}

// The flush of the log files' file system is a real call on a real folder;
// a folder that is not there is told, not passed over.
TEST_F(FileSystemTest, SyncFileSystemFlushesAFolderAndTellsAMissingOne) {
  WriteBytes(folder_.Path("log_2024-03-04.txt"), "Value: 12.5");
  EXPECT_EQ(SyncFileSystem(folder_.path()), std::error_code());
  EXPECT_EQ(SyncFileSystem(folder_.Path("missing/deeper")),
            testing::kErrorNoSuchFolder);
}

#ifndef _WIN32
TEST_F(FileSystemTest, FileExistsCountsFilesAndLinksToFilesOnly) {
  WriteBytes(folder_.Path("file"), "x");
  ASSERT_TRUE(ForceDirectories(folder_.Path("folder")));
  ASSERT_EQ(symlink(folder_.Path("file").c_str(),
                    folder_.Path("link-to-file").c_str()),
            0);
  ASSERT_EQ(symlink(folder_.Path("folder").c_str(),
                    folder_.Path("link-to-folder").c_str()),
            0);
  // The target "gone" is never created, so this link leads nowhere.
  ASSERT_EQ(
      symlink(folder_.Path("gone").c_str(), folder_.Path("dangling").c_str()),
      0);

  struct Case {
    const char* name;
    bool file;
    bool folder;
  };
  // Links are followed, so a link counts as what it points to. A dangling link is neither file nor
  // folder, and so is a path that goes on below a plain file.
  const Case cases[] = {
      {.name = "file", .file = true, .folder = false},
      {.name = "folder", .file = false, .folder = true},
      {.name = "link-to-file", .file = true, .folder = false},
      {.name = "link-to-folder", .file = false, .folder = true},
      {.name = "dangling", .file = false, .folder = false},
      {.name = "missing", .file = false, .folder = false},
      {.name = "file/below-a-file", .file = false, .folder = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(folder_.Path(c.name)), c.file) << c.name;
    EXPECT_EQ(DirectoryExists(folder_.Path(c.name)), c.folder) << c.name;
  }
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(DirectoryExists(""));
}
#endif

TEST_F(FileSystemTest, RemoveFileRemovesFilesButNoFolder) {
  WriteBytes(folder_.Path("file"), "x");
  EXPECT_TRUE(RemoveFile(folder_.Path("file")));
  EXPECT_FALSE(FileExists(folder_.Path("file")));
  // The second removal fails, as nothing is left to remove: the result means that this call
  // removed a file, not merely that the path is free.
  EXPECT_FALSE(RemoveFile(folder_.Path("file")));

  ASSERT_TRUE(ForceDirectories(folder_.Path("folder")));
  // The folder is empty, so a general removal call would have deleted it without complaint. The
  // refusal must rest on its being a folder.
  EXPECT_FALSE(RemoveFile(folder_.Path("folder")));
  EXPECT_TRUE(DirectoryExists(folder_.Path("folder")));
}

TEST_F(FileSystemTest, OpenForReadingRefusesAFolder) {
  std::error_code error;
  FileDescriptor file = OpenForReading(folder_.path(), error);
  EXPECT_FALSE(file.valid());
  // The same error variable is used again, so from here on it holds the cause for the missing
  // file. The folder's cause is fetched once more below into a variable of its own.
  FileDescriptor missing = OpenForReading(folder_.Path("missing"), error);
  EXPECT_FALSE(missing.valid());
#ifdef _WIN32
  // Windows' own error numbers.
  std::error_code folder_error;
  OpenForReading(folder_.path(), folder_error);
  EXPECT_EQ(folder_error,
            std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
  EXPECT_EQ(error,
            std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()));
#else
  std::error_code folder_error;
  OpenForReading(folder_.path(), folder_error);
  EXPECT_EQ(folder_error, std::error_code(EISDIR, std::generic_category()));
  EXPECT_EQ(error, std::error_code(ENOENT, std::generic_category()));
#endif

  WriteBytes(folder_.Path("file"), "x");
  // The error still holds the failure of the missing file at this point, which makes the check
  // below meaningful: a successful open has to clear it.
  FileDescriptor opened = OpenForReading(folder_.Path("file"), error);
  EXPECT_TRUE(opened.valid());
  EXPECT_FALSE(error) << "an open that worked tells no error";
}

// The version an open tells is that of VersionOf on the descriptor the
// file was written through; another file, or the same one written to, has
// another. On Windows none is ever known, so none is ever the same.
TEST_F(FileSystemTest, FileVersionTellsTheVeryFileUnchanged) {
  const std::string path = folder_.Path("file");
  WriteBytes(path, "12345");
  std::error_code error;
  FileVersion opened;
  {
    // The block closes the descriptor before the later steps, so the file is opened anew for the
    // next version and the append is not made through an open reader.
    const FileDescriptor file = OpenForReading(path, error, opened);
    ASSERT_TRUE(file.valid());
#ifdef _WIN32
    EXPECT_FALSE(VersionOf(file.get()).known);
#else
    EXPECT_TRUE(opened.SameAs(VersionOf(file.get())));
#endif
  }
  FileVersion again;
  OpenForReading(path, error, again);
  // Same bytes and same size but another file, which must not pass for the first one.
  WriteBytes(folder_.Path("other"), "12345");
  FileVersion other;
  OpenForReading(folder_.Path("other"), error, other);
  // Appending one byte grows the file from 5 to 6 bytes, so the version taken next differs in size
  // at least.
  std::ofstream(FsPath(path), std::ios::binary | std::ios::app) << "6";
  FileVersion grown;
  OpenForReading(path, error, grown);
  FileVersion missing;
  OpenForReading(folder_.Path("missing"), error, missing);
  FileVersion folder;
  OpenForReading(folder_.path(), error, folder);

  EXPECT_FALSE(missing.known);
  EXPECT_FALSE(folder.known);
  // Two unknown versions are not the same, although their fields are equal. Otherwise two failed
  // opens would look like one unchanged file.
  EXPECT_FALSE(FileVersion().SameAs(FileVersion()));
#ifdef _WIN32
  EXPECT_FALSE(opened.known);
  EXPECT_FALSE(opened.SameAs(again));
#else
  EXPECT_TRUE(opened.SameAs(again));
  EXPECT_FALSE(opened.SameAs(other));
  EXPECT_FALSE(opened.SameAs(grown));
  EXPECT_EQ(grown.size, 6u);
#endif
}

// A read of a pipe or a device may wait for ever or never end: each is
// refused at once, before anything is read. The test holds the pipe open at
// both ends itself, so an open that ignored the type would not wait.
TEST_F(FileSystemTest, OpenForReadingRefusesWhatIsNoRegularFile) {
#ifdef _WIN32
  // The names of pipes are shared by the whole machine, so the process number keeps test programs
  // that run at the same time from colliding.
  const std::string pipe =
      "\\\\.\\pipe\\torvalin-test-" + std::to_string(GetCurrentProcessId());
  Win32Handle server(CreateNamedPipeW(WideFromUtf8(pipe).c_str(),
                                      PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                      4096, 4096, 0, nullptr));
  ASSERT_TRUE(server.valid());
  const std::vector<std::string> paths = {pipe, "NUL"};
#else
  const std::string pipe = folder_.Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opening one end of a pipe normally waits for the other. On Linux, O_RDWR opens both ends at
  // once and does not wait.
  FileDescriptor both_ends(::open(pipe.c_str(), O_RDWR | O_NONBLOCK));
  ASSERT_TRUE(both_ends.valid());
  // The two devices cover both dangers of a read: /dev/null ends at once and looks like an empty
  // file, while /dev/zero never ends.
  const std::vector<std::string> paths = {pipe, "/dev/null", "/dev/zero"};
#endif
  for (const std::string& path : paths) {
    std::error_code error;
    FileDescriptor file = OpenForReading(path, error);
    EXPECT_FALSE(file.valid()) << path;
    // The refusal has an error value of its own, so callers can tell it from a system failure by
    // its cause as well as by its text.
    EXPECT_EQ(error, NotRegularFileError()) << path << ": " << error.message();
    EXPECT_EQ(FileErrorCauseOf(error), FileErrorCause::kNotRegularFile);
    EXPECT_EQ(SystemErrorText(error), "Not a regular file");
  }
}

TEST_F(FileSystemTest, ReadSomeReadsToTheEnd) {
  WriteBytes(folder_.Path("file"), "abcdef");
  std::error_code error;
  FileDescriptor file = OpenForReading(folder_.Path("file"), error);
  ASSERT_TRUE(file.valid());
  char buffer[4];
  // The buffer is smaller than the file on purpose. The six bytes arrive as 4, then 2, then 0, and
  // a caller has to go on reading until it gets 0.
  EXPECT_EQ(ReadSome(file.get(), buffer, sizeof buffer, error), 4u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  EXPECT_EQ(ReadSome(file.get(), buffer, sizeof buffer, error), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_EQ(ReadSome(file.get(), buffer, sizeof buffer, error), 0u);
  EXPECT_FALSE(error) << "the end of a file is no failure";
}

// A descriptor open for writing only cannot be read: the failure comes
// with the system's own cause, a Windows error number on Windows (the C
// library would have said EBADF there, which is 9 and no Windows cause).
TEST_F(FileSystemTest, ReadSomeTellsTheSystemsCause) {
  const std::string path = folder_.Path("write-only");
#ifdef _WIN32
  FileDescriptor file(_wopen(WideFromUtf8(path).c_str(),
                             _O_WRONLY | _O_CREAT | _O_BINARY, _S_IWRITE));
  const std::error_code expected(ERROR_ACCESS_DENIED, std::system_category());
#else
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT, 0600));
  const std::error_code expected(EBADF, std::generic_category());
#endif
  ASSERT_TRUE(file.valid());
  char buffer[4];
  std::error_code error;
  // A failed read returns 0 just as the end of the file does, so a caller must look at the error
  // to tell the two apart.
  EXPECT_EQ(ReadSome(file.get(), buffer, sizeof buffer, error), 0u);
  EXPECT_EQ(error, expected) << error.message();
}

TEST_F(FileSystemTest, MayCreateFilesInAWritableFolderOnly) {
  EXPECT_TRUE(MayCreateFilesIn(folder_.path()));
  EXPECT_FALSE(MayCreateFilesIn(folder_.Path("missing")));
  // The check leaves nothing behind.
  EXPECT_TRUE(folder_.Entries().empty());
#ifndef _WIN32
  // Permission bits do not stop root from creating files, so this part would fail for that user.
  if (geteuid() != 0) {
    ASSERT_TRUE(ForceDirectories(folder_.Path("locked")));
    // Mode 0555 lets the folder be listed and entered but not written to.
    ASSERT_EQ(chmod(folder_.Path("locked").c_str(), 0555), 0);
    EXPECT_FALSE(MayCreateFilesIn(folder_.Path("locked")));
  }
#endif
}

TEST_F(FileSystemTest, ForcePrivateDirectoriesCreatesMissingParents) {
  const std::string nested = folder_.Path("a/b");
  ForcePrivateDirectories(nested);
  EXPECT_TRUE(DirectoryExists(nested));
#ifndef _WIN32
  // The parent created on the way must be as private as the folder that was asked for. With wider
  // rights on "a", others could see what it holds.
  EXPECT_EQ(PermissionBits(folder_.Path("a")), 0700u);
  EXPECT_EQ(PermissionBits(nested), 0700u);
#endif
}

#ifndef _WIN32
TEST(HomeFolderTest, HomeVariableFirstThenTheUserDatabase) {
  {
    // The block ends the override before the next one begins, so the second half does not see this
    // value.
    const testing::ScopedEnvironment home("HOME", "/somewhere/else");
    EXPECT_EQ(HomeFolder(), "/somewhere/else");
  }
  // The null pointer removes the variable, which is not the same as setting it to an empty text.
  // The folder then has to come from the user's entry in the database.
  const testing::ScopedEnvironment no_home("HOME", nullptr);
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(HomeFolder(), entry->pw_dir);
}
#else
TEST(HomeFolderTest, TheUsersProfileFolder) {
  const testing::ScopedEnvironment home("USERPROFILE", "C:\\Users\\Gas");
  EXPECT_EQ(HomeFolder(), "C:\\Users\\Gas");
}
#endif

// Adds the check shared by the tests of replacing files. It compares the folder's entire list of
// entries, so a test that uses it may have no other file or folder there at that moment.
class WriteFileReplacingTest : public FileSystemTest {
 protected:
  // What a failed write must leave: the old content, and no temporary
  // file beside it.
  void ExpectUntouched(const std::string& name, const std::string& bytes) {
    EXPECT_EQ(ReadBytes(folder_.Path(name)), bytes);
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{name});
  }
};

#ifndef _WIN32
TEST_F(WriteFileReplacingTest, NewFileTakesPermissionsFromTheUmask) {
  // A new file asks for 0666 and the mask 027 takes bits away, which gives 0640. The mask belongs
  // to the whole process, so it is put back before any check is made.
  const mode_t old_mask = umask(027);
  WriteFileReplacing(folder_.Path("new.csv"), "abc\r\n");
  umask(old_mask);
  EXPECT_EQ(ReadBytes(folder_.Path("new.csv")), "abc\r\n");
  EXPECT_EQ(PermissionBits(folder_.Path("new.csv")), 0640u);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"new.csv"});
}

TEST_F(WriteFileReplacingTest, ReplacesContentAndKeepsPermissions) {
  const std::string path = folder_.Path("old.csv");
  // The old content is longer than the new one, so a write that failed to cut off the rest would
  // leave a tail and be noticed.
  WriteBytes(path, "a much longer old content\r\n");
  // Mode 0604 is not what the usual mask 022 would give a new file, which is 0644. The check below
  // thus shows that the mode was taken over from the old file.
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  WriteFileReplacing(path, "new\r\n");
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(PermissionBits(path), 0604u);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"old.csv"});

  // Empty content is a valid replacement: the file must become empty, not vanish or keep its old
  // bytes.
  WriteFileReplacing(path, "");
  EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(WriteFileReplacingTest, WritesThroughASymbolicLink) {
  const std::string target = folder_.Path("target.csv");
  const std::string link = folder_.Path("link.csv");
  WriteBytes(target, "old");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  WriteFileReplacing(link, "new");
  // Renaming a new file onto the link's own name would turn the link into a plain file and leave
  // the target old. The link has to be followed before the replacement is made.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "new");
}
#endif

TEST_F(WriteFileReplacingTest, NameAtTheSystemsLimitStillWorks) {
#ifdef _WIN32
  // Windows' limit is that of the whole path, 259 characters; the
  // temporary file beside it is longer still.
  const std::string name(259 - folder_.Path("").size(), 'n');
#else
  // 255 bytes is the longest single name on common Linux file systems. A temporary name that
  // wrapped all of it in a dot, ".tmp" and six characters would have 266 bytes and be refused, so
  // it has to be shortened.
  const std::string name(255, 'n');
#endif
  // The first call creates the file and the second replaces it, so both ways are tried with the
  // long name.
  WriteFileReplacing(folder_.Path(name), "first");
  WriteFileReplacing(folder_.Path(name), "second");
  ExpectUntouched(name, "second");
}

TEST_F(WriteFileReplacingTest, RefusesToCreateWithTheSystemsReason) {
  ASSERT_TRUE(ForceDirectories(folder_.Path("folder.csv")));
  WriteBytes(folder_.Path("plain"), "x");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
#ifdef _WIN32
      {folder_.Path("folder.csv"), SystemErrorText(kErrorIsAFolder)},
      {folder_.Path("missing/x.csv"), SystemErrorText(kErrorNoSuchFolder)},
      {folder_.Path("plain/x.csv"), SystemErrorText(kErrorNotAFolder)},
#else
      {folder_.Path("folder.csv"), "Is a directory"},
      {folder_.Path("missing/x.csv"), "No such file or directory"},
      {folder_.Path("plain/x.csv"), "Not a directory"},
#endif
  };
  // The three causes are a folder at the target itself, a parent folder that is missing, and a
  // plain file where the parent should be. Each must reach the user as its own reason.
  for (const Case& c : cases) {
    try {
      WriteFileReplacing(c.path, "bytes");
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const EFCreateError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Cannot create file \"" + c.path + "\". " + c.reason);
    }
  }
  // The refusals changed nothing on disk: the folder in the way is still there, and the missing
  // parent was not created as a side effect.
  EXPECT_TRUE(DirectoryExists(folder_.Path("folder.csv")));
  EXPECT_FALSE(DirectoryExists(folder_.Path("missing")));
}

TEST_F(WriteFileReplacingTest, ReadOnlyFileIsRefusedAndKept) {
  const std::string path = folder_.Path("ro.csv");
  WriteBytes(path, "old\r\n");
  // Renaming over a file needs write access to its folder, not to the file. Without a look at the
  // file itself, a read-only file would be replaced without complaint.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  try {
    WriteFileReplacing(path, "new\r\n");
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create file \"" + path + "\". " +
                  SystemErrorText(kErrorAccessDenied));
  }
  ExpectUntouched("ro.csv", "old\r\n");
}

#ifdef _WIN32
// Windows' form of a file another program uses: while it holds the file
// open, it is refused with the sharing violation's text and kept; once it
// has closed it, the file is replaced.
TEST_F(WriteFileReplacingTest, FileHeldOpenByAnotherProgramIsRefusedAndKept) {
  const std::string path = folder_.Write("held.csv", "old\r\n");
  {
    // This handle shares reading, writing and deletion, so even a program that opens the file in
    // the most permissive way must stop the replacement. The block's end closes the handle before
    // the second attempt.
    const Win32Handle other(
        CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other.valid());
    try {
      WriteFileReplacing(path, "new\r\n");
      ADD_FAILURE() << "a file held open was replaced";
    } catch (const EFCreateError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Cannot create file \"" + path + "\". " +
                    SystemErrorText(SystemError(ERROR_SHARING_VIOLATION)));
    }
    // The check reads the file while the other handle is still open, which its sharing of reads
    // allows.
    ExpectUntouched("held.csv", "old\r\n");
  }
  WriteFileReplacing(path, "new\r\n");
  ExpectUntouched("held.csv", "new\r\n");
}

// Windows' form of the permissions a replaced file keeps: its attributes.
TEST_F(WriteFileReplacingTest, ReplacedFileKeepsItsAttributes) {
  const std::string path = folder_.Write("hidden.csv", "old\r\n");
  ASSERT_TRUE(
      SetFileAttributesW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
  // The file in place afterwards is a new one, so the attribute is there just because it was
  // copied from the old file.
  WriteFileReplacing(path, "new\r\n");
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_NE(
      GetFileAttributesW(WideFromUtf8(path).c_str()) & FILE_ATTRIBUTE_HIDDEN,
      0u);
}
#endif

#ifdef _WIN32
bool IsHidden(const std::string& path) {
  // On failure the call returns INVALID_FILE_ATTRIBUTES, in which all bits are set. Without the
  // comparison below, a missing file would seem to be hidden.
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}
#endif

// The new file is hidden until it takes the old one's place: by its
// leading dot, and on Windows, where a dot hides nothing, by its
// attribute, which the file in place then no longer has.
TEST_F(WriteFileReplacingTest, NewFileIsHiddenUntilItIsInPlace) {
  const std::string path = folder_.Path("Values.csv");
  // The order matters: the first round needs the path to be free, and the file it leaves is what
  // the second round replaces.
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
    if (replacing) WriteBytes(path, "old\r\n");
    // The constructor already creates the temporary file, so it can be inspected before anything
    // is written to it.
    ReplacementFile replacement(path);
    std::vector<std::string> entries = folder_.Entries();
    // In the second round the old file is listed as well. With it taken out, what remains must be
    // the one temporary file in both rounds.
    std::erase(entries, "Values.csv");
    ASSERT_EQ(entries.size(), 1u);
    const std::string temporary = entries[0];
    EXPECT_TRUE(std::regex_match(
        temporary, std::regex(R"(\.Values\.csv\.tmp[A-Za-z0-9]{6})")))
        << temporary;
#ifdef _WIN32
    EXPECT_TRUE(IsHidden(folder_.Path(temporary)));
    // Wine shows a leading dot as the attribute; a second name without
    // one shows that the file itself has it. The name can go only once
    // the file is closed, which shares it with nobody.
    const std::string link = folder_.Path("link");
    ASSERT_TRUE(CreateHardLinkW(WideFromUtf8(link).c_str(),
                                WideFromUtf8(folder_.Path(temporary)).c_str(),
                                nullptr));
    EXPECT_TRUE(IsHidden(link));
#endif
    ASSERT_TRUE(WriteAllBytes(replacement.fd(), "new\r\n"));
    // Until this call the old file is untouched under its name. The test does not examine what
    // survives a power cut, so the flush is left to the system.
    replacement.Commit(Durability::kLeftToSystem);
#ifdef _WIN32
    // The extra name would otherwise appear in the list of entries that is compared below.
    ASSERT_TRUE(DeleteFileW(WideFromUtf8(link).c_str()));
    EXPECT_FALSE(IsHidden(path));
#endif
    ExpectUntouched("Values.csv", "new\r\n");
  }
}

// One generator names the new files of many replacements. A name it
// proposes that some file already has is passed over, and that file is
// left as it was: a twin generator, seeded alike, tells which names come.
TEST_F(WriteFileReplacingTest, NamesOfOneSourceNeverTakeAnExistingFile) {
  const std::string path = folder_.Path("Values.csv");
  TemporaryNames names(20261216);
  // Equal seeds give equal names in equal order, so the twin foretells each name as long as both
  // generators have drawn equally often.
  TemporaryNames twin(20261216);
  const std::string first = twin.Beside(path);
  const std::string second = twin.Beside(path);
  ASSERT_NE(first, second);
  // The first name to be proposed is now taken, so the replacement has to draw again and ends up
  // with the second.
  WriteBytes(first, "someone else's");
  {
    ReplacementFile replacement(path, names);
    EXPECT_EQ(ReadBytes(first), "someone else's");
    EXPECT_TRUE(FileExists(second));
    ASSERT_TRUE(WriteAllBytes(replacement.fd(), "new\r\n"));
    replacement.Commit(Durability::kLeftToSystem);
  }
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(ReadBytes(first), "someone else's");
  // This file has done its part and must go, as the last check expects nothing but Values.csv in
  // the folder.
  ASSERT_TRUE(RemoveFile(first));
  // The next replacement draws on from there.
  const std::string third = twin.Beside(path);
  {
    // This replacement is never committed. Leaving the block has to remove its temporary file and
    // keep the old content, which the check after it confirms.
    ReplacementFile replacement(path, names);
    EXPECT_TRUE(FileExists(third));
  }
  ExpectUntouched("Values.csv", "new\r\n");
}

#ifndef _WIN32
TEST_F(WriteFileReplacingTest, FolderWithoutWriteAccessIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  ASSERT_TRUE(ForceDirectories(folder_.Path("locked")));
  const std::string path = folder_.Path("locked/data.csv");
  // The file must be written before the folder is locked, since afterwards nothing new can be
  // created there.
  WriteBytes(path, "old");
  // The file itself stays writable. The refusal comes from the folder, in which the new file would
  // have to be created.
  ASSERT_EQ(chmod(folder_.Path("locked").c_str(), 0555), 0);
  try {
    WriteFileReplacing(path, "new");
    ADD_FAILURE() << "wrote into a read-only folder";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create file \"" + path + "\". Permission denied");
  }
  EXPECT_EQ(ReadBytes(path), "old");
}
#endif

TEST_F(WriteFileReplacingTest, FailedWriteKeepsTheOldFile) {
  const std::string path = folder_.Path("data.csv");
  WriteBytes(path, "old\r\n");
  // A disk that fills up after half the bytes.
  const BytesWriter disk_full = [](int fd, std::string_view bytes) {
    WriteAllBytes(fd, bytes.substr(0, bytes.size() / 2));
    errno = ENOSPC;
    return false;
  };
  try {
    WriteFileReplacing(path, "new content\r\n", disk_full);
    ADD_FAILURE() << "the failed write went unnoticed";
  } catch (const EWriteError& error) {
    // The message is the plain text without the system's cause, although the writer set errno to
    // ENOSPC.
    EXPECT_EQ(std::string(error.what()), "Stream write error");
  }
  ExpectUntouched("data.csv", "old\r\n");

  // A new file is not left behind half-written either.
  EXPECT_THROW(
      WriteFileReplacing(folder_.Path("new.csv"), "new content", disk_full),
      EWriteError);
  // The folder still lists just data.csv, so neither new.csv nor its temporary file was left.
  ExpectUntouched("data.csv", "old\r\n");
}

}  // namespace
}  // namespace torvalin
