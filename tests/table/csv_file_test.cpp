/*
 * Loads and saves CSV files in a temporary folder and compares the table's lines, the bytes on
 * disk and the texts of the exceptions. LoadCSV turns a file into lines appended to a CsvTable,
 * and SaveCSV writes those lines back; the fixture's helpers chain the two through the one path
 * csv_. The failure tests also look at what stays behind: a load that fails leaves the table as it
 * was, and a save that fails keeps the old file and adds nothing to the folder.
 */
#include "table/csv_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "support/system_errors.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

#ifndef _WIN32
using testing::PermissionBits;
#endif
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

using Lines = std::vector<std::string>;

class CsvFileTest : public ::testing::Test {
 protected:
  // LoadCSV appends to the table it is given, so a fresh one makes the result the lines of this
  // load alone.
  Lines Load(const std::string& path) {
    CsvTable table;
    LoadCSV(table, path);
    return table.lines();
  }

  // The lines of |bytes| as loaded from a CSV file.
  Lines LoadBytes(const std::string& bytes) {
    WriteBytes(csv_, bytes);
    return Load(csv_);
  }

  // What a load and a save without new rows leave in the file.
  std::string RoundTrip(const std::string& bytes) {
    // The load and the save use the same path, so the save replaces the very file that was read.
    CsvTable table;
    WriteBytes(csv_, bytes);
    LoadCSV(table, csv_);
    SaveCSV(table, csv_);
    return ReadBytes(csv_);
  }

  // Gives the text of the |Error| that saving a table of just the header raises, or "(saved)". An
  // exception of another type is not caught here and fails the test, so the template argument
  // checks the type as well as the text.
  template <typename Error>
  std::string SaveError(const std::string& path,
                        const BytesWriter& writer = WriteAllBytes) {
    CsvTable table;
    table.AppendLine("Date;Value");
    try {
      SaveCSV(table, path, writer);
    } catch (const Error& error) {
      return error.what();
    }
    return "(saved)";
  }

  // Must stay above csv_, whose initializer calls folder_.Path(): members are built in the order
  // of their declaration.
  TempFolder folder_;
  const std::string csv_ = folder_.Path("Gas.csv");
};

TEST_F(CsvFileTest, MissingFileGivesTheHeaderAndCreatesNothing) {
  EXPECT_EQ(Load(csv_), Lines{"Date;Value"});
  EXPECT_EQ(Load(folder_.Path("no/such/folder.csv")), Lines{"Date;Value"});
  EXPECT_EQ(Load(""), Lines{"Date;Value"});
  // A folder at the path counts as no file.
  EXPECT_EQ(Load(folder_.path()), Lines{"Date;Value"});
  // Four loads have run by now; an entry here would mean that one of them created its file or a
  // folder on the way.
  EXPECT_TRUE(folder_.Entries().empty());
}

TEST_F(CsvFileTest, LoadAppendsTheLinesAsTheyStand) {
  // An existing file without a byte gives no lines; the header is supplied only where there is no
  // file.
  EXPECT_EQ(LoadBytes(""), Lines{});
  EXPECT_EQ(LoadBytes("Date;Value\r\n2024-03-04;1,00\r\n"),
            (Lines{"Date;Value", "2024-03-04;1,00"}));
  // A blank line counts as a line, and so does a last one without a line end.
  EXPECT_EQ(LoadBytes("no header\n\nlast"), (Lines{"no header", "", "last"}));
  EXPECT_EQ(LoadBytes("abc\rdef\r\n"), Lines{"abcdef"});

  // A load into a table that has lines keeps them and puts the file's lines behind.
  CsvTable table;
  table.AppendLine("kept");
  WriteBytes(csv_, "loaded\r\n");
  LoadCSV(table, csv_);
  EXPECT_EQ(table.lines(), (Lines{"kept", "loaded"}));
}

#ifndef _WIN32
TEST_F(CsvFileTest, LoadFollowsALinkToAFile) {
  WriteBytes(csv_, "Date;Value\r\n");
  ASSERT_EQ(symlink(csv_.c_str(), folder_.Path("link.csv").c_str()), 0);
  EXPECT_EQ(Load(folder_.Path("link.csv")), Lines{"Date;Value"});
}

// A device or a named pipe would hold the load for ever or fill the memory
// (the platform's tests try the pipe); such a path ends it with a message
// that says what it is.
TEST_F(CsvFileTest, NoRegularFileEndsTheLoad) {
  CsvTable table;
  try {
    // Read as a file, /dev/null would look empty and load without a word, so only the exception
    // shows that it was refused.
    LoadCSV(table, "/dev/null");
    ADD_FAILURE() << "a device was loaded";
  } catch (const EInOutError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot open file \"/dev/null\". Not a regular file");
  }
  EXPECT_TRUE(table.lines().empty());
}

TEST_F(CsvFileTest, UnreadableFileEndsTheLoad) {
  // For root, mode 0 does not stop the read, and the expected exception would not come.
  if (geteuid() == 0) GTEST_SKIP() << "root may read any file";
  WriteBytes(csv_, "Date;Value\r\n");
  ASSERT_EQ(chmod(csv_.c_str(), 0), 0);
  CsvTable table;
  // A line put in before the load shows afterwards that the failure neither cleared the table nor
  // added to it.
  table.AppendLine("before");
  try {
    LoadCSV(table, csv_);
    ADD_FAILURE() << "an unreadable file was loaded";
  } catch (const EInOutError& error) {
    EXPECT_EQ(std::string(error.what()), "File access denied");
  }
  EXPECT_EQ(table.lines(), Lines{"before"});
}
#endif

TEST_F(CsvFileTest, NoteLineWithADateIsFound) {
  WriteBytes(csv_, "Date;Value\r\nmeter swapped 2024-03-04, see log\r\n");
  CsvTable table;
  LoadCSV(table, csv_);
  EXPECT_TRUE(table.ContainsWord("2024-03-04"));
  EXPECT_FALSE(table.ContainsWord("2024-03-05"));
}

TEST_F(CsvFileTest, SaveWritesUtf8WithCrLfAfterEveryLine) {
  CsvTable table;
  // No file exists yet, so the table gets the header alone: 10 characters and CR LF make the 12
  // bytes checked below.
  LoadCSV(table, csv_);
  SaveCSV(table, csv_);
  EXPECT_EQ(ReadBytes(csv_), "Date;Value\r\n");
  EXPECT_EQ(ReadBytes(csv_).size(), 12u);

  // An empty file stays empty: the save adds no header of its own.
  EXPECT_EQ(RoundTrip(""), "");
  EXPECT_EQ(RoundTrip("Date;Value\n2024-03-04;1,00"),
            "Date;Value\r\n2024-03-04;1,00\r\n");
  // The lone CR is dropped on loading, and the blank line, ended by LF alone, comes back as a CR
  // LF.
  EXPECT_EQ(RoundTrip("abc\rdef\r\n\n"), "abcdef\r\n\r\n");
  EXPECT_EQ(RoundTrip("\xEF\xBB\xBF"
                      "Date;Value\r\n"),
            "\xEF\xBB\xBF"
            "Date;Value\r\n");
  // A Windows-1252 byte comes back as UTF-8.
  EXPECT_EQ(RoundTrip("Z\xE4hler;1,00\r\n"), "Z\xC3\xA4hler;1,00\r\n");

  CsvTable rows;
  rows.AppendLine("Date;Value");
  rows.AppendRow("2024-03-04", 1234.5678L, ",");
  SaveCSV(rows, csv_);
  EXPECT_EQ(ReadBytes(csv_), "Date;Value\r\n2024-03-04;1234,57\r\n");
  // The CSV file is the one entry left: saving leaves no helper file in the folder.
  EXPECT_EQ(folder_.Entries(), Lines{"Gas.csv"});
}

TEST_F(CsvFileTest, CtrlZIsAnOrdinaryByteThatASaveKeeps) {
  // Byte 26 ends a log file, but in the CSV file it is text like any
  // other: the lines after it count and a save keeps every byte.
  const std::string bytes =
      "Date;Value\r\n2024-03-04;1,00\r\n\x1A\r\n2024-03-05;2,00\r\n"
      "note\x1Ain a line\r\n";
  CsvTable table;
  WriteBytes(csv_, bytes);
  LoadCSV(table, csv_);
  EXPECT_EQ(table.lines(), (Lines{"Date;Value", "2024-03-04;1,00", "\x1A",
                                  "2024-03-05;2,00", "note\x1Ain a line"}));
  EXPECT_TRUE(table.ContainsWord("2024-03-05"));
  EXPECT_EQ(RoundTrip(bytes), bytes);
  // The only change is the CR LF that the unended last line gains.
  EXPECT_EQ(RoundTrip("\x1A"), "\x1A\r\n");
}

#ifdef _WIN32
// Windows counts a whole path of 260 characters or more as too long.
constexpr size_t kNameMax = 255;
constexpr size_t kPathMax = 260;
#else
constexpr size_t kNameMax = NAME_MAX;
constexpr size_t kPathMax = PATH_MAX;
#endif

TEST_F(CsvFileTest, SaveRefusesBadPathsBeforeTouchingAnything) {
  WriteBytes(folder_.Path("plain"), "x");
  // One character over the limit for a single name, while the next path grows in steps of two
  // until the whole reaches kPathMax.
  const std::string too_long_name =
      folder_.Path(std::string(kNameMax + 1, 'n'));
  std::string too_long_path = folder_.path();
  while (too_long_path.size() < kPathMax) too_long_path += "/d";
  struct Case {
    std::string path;
    const char* message;
  };
  // Some cases break two rules and so fix the order of the checks: the long name with "|" is
  // reported as too long, and "missing/a|.csv" for its character, not for its folder. The NUL case
  // passes the length 6, since the literal would otherwise end at the NUL.
  const Case cases[] = {
      {too_long_name, "The specified path is too long"},
      {too_long_path, "The specified path is too long"},
      {too_long_name + "|", "The specified path is too long"},
      {"", "Invalid characters in path"},
      {"   ", "Invalid characters in path"},
      {" \t\r\n", "Invalid characters in path"},
      {folder_.Path("a\x01.csv"), "Invalid characters in path"},
      {folder_.Path("a\x1F.csv"), "Invalid characters in path"},
      {folder_.Path(std::string("a\0.csv", 6)), "Invalid characters in path"},
      {folder_.Path("a\".csv"), "Invalid characters in path"},
      {folder_.Path("a<.csv"), "Invalid characters in path"},
      {folder_.Path("a>.csv"), "Invalid characters in path"},
      {folder_.Path("a|.csv"), "Invalid characters in path"},
      {folder_.Path("missing/a|.csv"), "Invalid characters in path"},
      {folder_.Path("missing/Gas.csv"), "The specified path was not found"},
      {folder_.Path("plain/Gas.csv"), "The specified path was not found"},
      {folder_.Path("missing/"), "The specified path was not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaveError<EPathError>(c.path), c.message) << c.path;
  }
  EXPECT_EQ(folder_.Entries(), Lines{"plain"});  // no folder created either
}

TEST_F(CsvFileTest, ColonIsAnOrdinaryCharacterOnLinux) {
#ifdef _WIN32
  // With the blank in front, the colon is the third character and not the second, where a drive's
  // colon stands.
  EXPECT_EQ(SaveError<EPathError>(" C:\\Gas.csv"),
            "The path format is not supported");
#else
  const std::string path = folder_.Path("C:Gas.csv");
  EXPECT_EQ(SaveError<Exception>(path), "(saved)");
  EXPECT_EQ(ReadBytes(path), "Date;Value\r\n");
#endif
}

TEST_F(CsvFileTest, PathNamingAFolderCannotBeCreated) {
  const std::string is_a_folder = SystemErrorText(testing::kErrorIsAFolder);
  ASSERT_TRUE(ForceDirectories(folder_.Path("folder.csv")));
  EXPECT_EQ(SaveError<EFCreateError>(folder_.Path("folder.csv")),
            "Cannot create file \"" + folder_.Path("folder.csv") + "\". " +
                is_a_folder);
  // The message names the path without its final dot.
  EXPECT_EQ(SaveError<EFCreateError>(folder_.Path(".")),
            "Cannot create file \"" + folder_.Path("") + "\". " + is_a_folder);
}

TEST_F(CsvFileTest, ReadOnlyFileIsRefusedAndKept) {
  WriteBytes(csv_, "Date;Value\r\n2024-03-04;1,00\r\n");
  // The folder stays writable, so replacing the file by a rename would still be allowed; the
  // refusal has to come from the file's own mode.
  ASSERT_EQ(chmod(csv_.c_str(), 0444), 0);
  EXPECT_EQ(SaveError<EFCreateError>(csv_),
            "Cannot create file \"" + csv_ + "\". " +
                SystemErrorText(testing::kErrorAccessDenied));
  EXPECT_EQ(ReadBytes(csv_), "Date;Value\r\n2024-03-04;1,00\r\n");
  EXPECT_EQ(folder_.Entries(), Lines{"Gas.csv"});
}

TEST_F(CsvFileTest, FailedWriteKeepsTheOldFile) {
  WriteBytes(csv_, "Date;Value\r\n2024-03-04;1,00\r\n");
  // Stands in for WriteAllBytes: it writes nothing, sets errno as a full disk does and reports the
  // failure by returning false.
  const BytesWriter disk_full = [](int, std::string_view) {
    errno = ENOSPC;
    return false;
  };
  EXPECT_EQ(SaveError<EWriteError>(csv_, disk_full), "Stream write error");
  EXPECT_EQ(ReadBytes(csv_), "Date;Value\r\n2024-03-04;1,00\r\n");
  EXPECT_EQ(folder_.Entries(), Lines{"Gas.csv"});
}

#ifndef _WIN32
TEST_F(CsvFileTest, SaveKeepsThePermissions) {
  WriteBytes(csv_, "old\r\n");
  // A mode unlike the usual 0644 of a new file, so that a save which put a fresh file in place
  // without copying the mode would be noticed.
  ASSERT_EQ(chmod(csv_.c_str(), 0640), 0);
  EXPECT_EQ(SaveError<Exception>(csv_), "(saved)");
  EXPECT_EQ(ReadBytes(csv_), "Date;Value\r\n");
  EXPECT_EQ(PermissionBits(csv_), 0640u);
}
#endif

}  // namespace
}  // namespace torvalin
