#include "platform/file_system.h"
#ifdef _WIN32
#include <windows.h>
#undef DeleteFile
#endif

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/system_errors.h"
#include "support/temp_folder.h"
#ifdef _WIN32
#include "platform/wide_text.h"
#include "platform/win32_handle.h"
#endif

namespace torvalin {
namespace {

#ifndef _WIN32
using testing::PermissionBits;
#endif
using testing::kErrorAccessDenied;
using testing::kErrorIsAFolder;
using testing::kErrorNoSuchFolder;
using testing::kErrorNotAFolder;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

std::string WorkingFolder() { return std::filesystem::current_path().string(); }

TEST(ExtractFileDirTest, FolderPartOfPaths) {
  struct Case {
    const char* path;
    const char* folder;
  };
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

TEST(ExpandFileNameTest, MakesAbsoluteAndNormalises) {
  EXPECT_EQ(ExpandFileName(""), "");
#ifdef _WIN32
  // Windows writes a full path with its own separator.
  EXPECT_EQ(ExpandFileName("a/../b/./c.csv"), WorkingFolder() + "\\b\\c.csv");
  EXPECT_EQ(ExpandFileName("x.csv"), WorkingFolder() + "\\x.csv");
  EXPECT_EQ(ExpandFileName("C:\\Temp\\x\\..\\y.csv"), "C:\\Temp\\y.csv");
  EXPECT_EQ(ExpandFileName("C:/Temp/y.csv"), "C:\\Temp\\y.csv");
#else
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
  const std::string denied = SystemErrorText(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(denied == "Access is denied." || denied == "Access denied.")
      << denied;
  const std::string not_found = SystemErrorText(ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(not_found == "The system cannot find the path specified." ||
              not_found == "Path not found.")
      << not_found;
  const std::string sharing = SystemErrorText(ERROR_SHARING_VIOLATION);
  EXPECT_NE(sharing, SystemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(sharing.ends_with(".")) << sharing;
  EXPECT_EQ(SystemErrorText(0x7fff0000), "Unknown error 2147418112");
  EXPECT_EQ(CannotCreateFileMessage("rel/x.csv", ERROR_ACCESS_DENIED),
            "Cannot create file \"" + WorkingFolder() + "\\rel\\x.csv\". " +
                SystemErrorText(ERROR_ACCESS_DENIED));
}
#else
TEST(SystemErrorTextTest, DescribesErrorNumbers) {
  EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(SystemErrorText(EACCES), "Permission denied");
  EXPECT_FALSE(SystemErrorText(123456).empty());
  EXPECT_EQ(CannotCreateFileMessage("rel/x.csv", EISDIR),
            "Cannot create file \"" + WorkingFolder() +
                "/rel/x.csv\". Is a directory");
}
#endif

class FileSystemTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(FileSystemTest, ForceDirectoriesCreatesMissingParents) {
  const std::string nested = folder_.Path("a/b/c");
  EXPECT_TRUE(ForceDirectories(nested));
  EXPECT_TRUE(DirectoryExists(nested));
  EXPECT_TRUE(ForceDirectories(nested));  // already there
  EXPECT_TRUE(ForceDirectories(folder_.Path("d/e/")));
  EXPECT_TRUE(DirectoryExists(folder_.Path("d/e")));

  WriteBytes(folder_.Path("file"), "x");
  EXPECT_FALSE(ForceDirectories(folder_.Path("file/sub")));
  EXPECT_FALSE(ForceDirectories(""));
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
  ASSERT_EQ(
      symlink(folder_.Path("gone").c_str(), folder_.Path("dangling").c_str()),
      0);

  struct Case {
    const char* name;
    bool file;
    bool folder;
  };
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

TEST_F(FileSystemTest, DeleteFileRemovesFilesButNoFolder) {
  WriteBytes(folder_.Path("file"), "x");
  EXPECT_TRUE(DeleteFile(folder_.Path("file")));
  EXPECT_FALSE(FileExists(folder_.Path("file")));
  EXPECT_FALSE(DeleteFile(folder_.Path("file")));

  ASSERT_TRUE(ForceDirectories(folder_.Path("folder")));
  EXPECT_FALSE(DeleteFile(folder_.Path("folder")));
  EXPECT_TRUE(DirectoryExists(folder_.Path("folder")));
}

TEST_F(FileSystemTest, OpenForReadingRefusesAFolder) {
  FileDescriptor file = OpenForReading(folder_.path());
  EXPECT_FALSE(file.valid());
#ifdef _WIN32
  // Windows' own error numbers.
  EXPECT_EQ(errno, ERROR_ACCESS_DENIED);
  FileDescriptor missing = OpenForReading(folder_.Path("missing"));
  EXPECT_FALSE(missing.valid());
  EXPECT_EQ(errno, ERROR_FILE_NOT_FOUND);
#else
  EXPECT_EQ(errno, EISDIR);
  FileDescriptor missing = OpenForReading(folder_.Path("missing"));
  EXPECT_FALSE(missing.valid());
  EXPECT_EQ(errno, ENOENT);
#endif
}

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
  const mode_t old_mask = umask(027);
  WriteFileReplacing(folder_.Path("new.csv"), "abc\r\n");
  umask(old_mask);
  EXPECT_EQ(ReadBytes(folder_.Path("new.csv")), "abc\r\n");
  EXPECT_EQ(PermissionBits(folder_.Path("new.csv")), 0640u);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"new.csv"});
}

TEST_F(WriteFileReplacingTest, ReplacesContentAndKeepsPermissions) {
  const std::string path = folder_.Path("old.csv");
  WriteBytes(path, "a much longer old content\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  WriteFileReplacing(path, "new\r\n");
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_EQ(PermissionBits(path), 0604u);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"old.csv"});

  WriteFileReplacing(path, "");
  EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(WriteFileReplacingTest, WritesThroughASymbolicLink) {
  const std::string target = folder_.Path("target.csv");
  const std::string link = folder_.Path("link.csv");
  WriteBytes(target, "old");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  WriteFileReplacing(link, "new");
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
  const std::string name(255, 'n');
#endif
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
  for (const Case& c : cases) {
    try {
      WriteFileReplacing(c.path, "bytes");
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const EFCreateError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Cannot create file \"" + c.path + "\". " + c.reason);
    }
  }
  EXPECT_TRUE(DirectoryExists(folder_.Path("folder.csv")));
  EXPECT_FALSE(DirectoryExists(folder_.Path("missing")));
}

TEST_F(WriteFileReplacingTest, ReadOnlyFileIsRefusedAndKept) {
  const std::string path = folder_.Path("ro.csv");
  WriteBytes(path, "old\r\n");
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
                    SystemErrorText(ERROR_SHARING_VIOLATION));
    }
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
  WriteFileReplacing(path, "new\r\n");
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_NE(
      GetFileAttributesW(WideFromUtf8(path).c_str()) & FILE_ATTRIBUTE_HIDDEN,
      0u);
}
#endif

#ifndef _WIN32
TEST_F(WriteFileReplacingTest, FolderWithoutWriteAccessIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  ASSERT_TRUE(ForceDirectories(folder_.Path("locked")));
  const std::string path = folder_.Path("locked/data.csv");
  WriteBytes(path, "old");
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
    EXPECT_EQ(std::string(error.what()), "Stream write error");
  }
  ExpectUntouched("data.csv", "old\r\n");

  // A new file is not left behind half-written either.
  EXPECT_THROW(
      WriteFileReplacing(folder_.Path("new.csv"), "new content", disk_full),
      EWriteError);
  ExpectUntouched("data.csv", "old\r\n");
}

}  // namespace
}  // namespace torvalin
