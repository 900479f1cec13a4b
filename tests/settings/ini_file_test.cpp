/*
 * Runs TIniFile on real paths in a temporary folder and checks both what a read returns and which
 * bytes a write leaves behind. The object works on the file as it is at the time of a call, so
 * changes made by others between two calls are seen and kept. A missing or unreadable file reads
 * as the caller's default, and ReadProblem tells the two apart. A file beyond the size bound makes
 * the read throw instead, and a write that cannot be done throws EIniFileException.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class IniFileTest : public ::testing::Test {
 protected:
  // Must stay above |path_|, whose initializer calls it: members are initialized in the order of
  // their declaration.
  TempFolder folder_;
  std::string path_ = folder_.Path("config.ini");
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt) {
  TIniFile ini(path_);
  EXPECT_EQ(ini.FileName(), path_);
  EXPECT_EQ(ini.ReadString("MAIN", "URL", "default"), "default");
  // FindString reports a key that is not there as std::nullopt, where ReadString would hide it
  // behind the default.
  EXPECT_EQ(ini.FindString("MAIN", "URL"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path_));  // reading creates nothing

  ini.WriteString("MAIN", "URL", "http://127.0.0.1/");
  EXPECT_EQ(ReadBytes(path_), "[MAIN]\r\nURL=http://127.0.0.1/\r\n");
  EXPECT_EQ(ini.ReadString("MAIN", "URL", "default"), "http://127.0.0.1/");
  EXPECT_EQ(ini.ReadString("MAIN", "Log", "default"), "default");
}

TEST_F(IniFileTest, EachWriteChangesTheFileAtOnce) {
  WriteBytes(path_, "; kept\n[MAIN]\nURL=a\n");
  TIniFile writer(path_);
  // Made before the write and still expected to see "b", so a reader may not keep the content it
  // found when it was made.
  const TIniFile reader(path_);
  writer.WriteString("MAIN", "URL", "b");
  EXPECT_EQ(reader.ReadString("MAIN", "URL", ""), "b");
  // Another program's change between two writes is kept too.
  WriteBytes(path_, ReadBytes(path_) + "[Other]\nx=1\n");
  // The write must start from the file's present content; from a copy kept since the first write
  // it would drop [Other]. The new key goes below URL in [MAIN], not to the end of the file.
  writer.WriteString("MAIN", "Log", "l");
  EXPECT_EQ(ReadBytes(path_), "; kept\n[MAIN]\nURL=b\nLog=l\n[Other]\nx=1\n");
}

TEST_F(IniFileTest, LongValueIsStoredWholeAndReadBackAsItsFirst2047) {
  const std::string value(3000, 'x');
  TIniFile ini(path_);
  ini.WriteString("MAIN", "Log", value);
  EXPECT_EQ(ReadBytes(path_), "[MAIN]\r\nLog=" + value + "\r\n");
  // The cut belongs to the read alone: the file holds all 3000 characters.
  EXPECT_EQ(ini.ReadString("MAIN", "Log", ""), value.substr(0, 2047));
}

TEST_F(IniFileTest, FolderInPlaceOfTheFileReadsDefaultsAndFailsToWrite) {
  std::filesystem::create_directory(path_);
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("MAIN", "URL", "default"), "default");
  try {
    ini.WriteString("MAIN", "URL", "u");
    FAIL() << "write into a folder succeeded";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_);
  }
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

TEST_F(IniFileTest, ReadableAndMissingFilesHaveNoReadProblem) {
  EXPECT_FALSE(TIniFile(path_).ReadProblem());
  // A missing parent folder counts as a missing file, not as a problem.
  EXPECT_FALSE(
      TIniFile(folder_.Path("no/such/folder/config.ini")).ReadProblem());
  WriteBytes(path_, "[MAIN]\nURL=u\n");
  EXPECT_FALSE(TIniFile(path_).ReadProblem());
}

#ifndef _WIN32
// A device (or a named pipe, which the platform refuses alike) is never
// read: the settings are the defaults, and a write, which would go through
// it, is refused.
TEST_F(IniFileTest, NoRegularFileReadsDefaultsAndIsNotWrittenThrough) {
  // The device is reached through a link in the test's folder, so a save that replaced the path
  // would hit the link and not /dev/null. The last check shows that the link is still there.
  ASSERT_EQ(symlink("/dev/null", path_.c_str()), 0);
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("MAIN", "URL", "default"), "default");
  EXPECT_EQ(ini.ReadProblem(), NotRegularFileError());
  try {
    ini.WriteString("MAIN", "URL", "u");
    // ADD_FAILURE() goes on to the check of the link below; FAIL() would return from the test
    // here.
    ADD_FAILURE() << "the write went through the device";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
}
#endif

// No settings file is that large; a link to a huge file would take the
// memory. Beyond the bound, a read and a write fail with a message and the
// file stays as it was.
TEST_F(IniFileTest, FileLargerThanTheBoundIsRefused) {
  WriteBytes(path_, "[MAIN]\nURL=u\n");
  // Growing the file fills it with zero bytes after the last line end, so the URL line stays as it
  // was and only the size changes.
  std::filesystem::resize_file(path_, TIniFile::kMaxFileBytes);
  EXPECT_EQ(TIniFile(path_).ReadString("MAIN", "URL", "default"), "u")
      << "a file of exactly the bound is read";

  std::filesystem::resize_file(path_, TIniFile::kMaxFileBytes + 1);
  TIniFile ini(path_);
  try {
    ini.ReadString("MAIN", "URL", "default");
    ADD_FAILURE() << "a file beyond the bound was read";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unable to read " + path_ + ": the file is larger than 16 MB");
  }
  EXPECT_THROW(ini.WriteString("MAIN", "URL", "v"), EIniFileException);
  EXPECT_EQ(std::filesystem::file_size(path_), TIniFile::kMaxFileBytes + 1);
}

TEST_F(IniFileTest, UnreadableFileReadsDefaultsAndIsNotOverwritten) {
  const std::string content = "[MAIN]\nURL=kept\n[Other]\nx=1\n";
  WriteBytes(path_, content);
  chmod(path_.c_str(), S_IWUSR);  // write-only
  // Root reads a file whatever its permission bits say, so the test tries to open it and is
  // skipped if that works.
  if (std::ifstream(path_).is_open()) {
    GTEST_SKIP() << "permission bits do not stop this user from reading";
  }
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("MAIN", "URL", "default"), "default");
  EXPECT_EQ(FileErrorCauseOf(ini.ReadProblem()), FileErrorCause::kAccessDenied);
  // Writing would lose the lines it cannot read.
  EXPECT_THROW(ini.WriteString("MAIN", "URL", "u"), EIniFileException);
  // Reading is allowed again so that the test itself can compare the content.
  chmod(path_.c_str(), S_IRUSR | S_IWUSR);
  EXPECT_EQ(ReadBytes(path_), content);
}

TEST_F(IniFileTest, FailureOfTheWriterBecomesUnableToWrite) {
  const std::string content = "[MAIN]\nURL=kept\n";
  WriteBytes(path_, content);
  std::string offered;
  // The second argument takes the place of the function that writes the file. This one keeps the
  // bytes offered and throws EWriteError, which must reach the caller as EIniFileException with
  // the path in its message.
  TIniFile ini(path_, [&](const std::string& path, std::string_view bytes) {
    EXPECT_EQ(path, path_);
    offered = bytes;
    throw EWriteError("Stream write error");
  });
  try {
    ini.WriteString("MAIN", "URL", "new");
    FAIL() << "no failure";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_);
  }
  EXPECT_EQ(offered, "[MAIN]\nURL=new\n");  // the whole new content at once
  // The replaced writer stored nothing, so the old content shows that TIniFile does not touch the
  // file before or besides calling it.
  EXPECT_EQ(ReadBytes(path_), content);
}

}  // namespace
}  // namespace torvalin
