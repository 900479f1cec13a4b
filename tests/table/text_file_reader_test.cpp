#include "table/text_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text.h"
#include "platform/win32_handle.h"
#endif
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

class TextFileReaderTest : public ::testing::Test {
 protected:
  std::vector<std::string> ReadAll(
      const std::string& bytes,
      CtrlZRule ctrl_z_rule = CtrlZRule::kEndsTheFile) {
    const std::string path = folder_.Path("file.txt");
    WriteBytes(path, bytes);
    TextFileReader reader(path, ctrl_z_rule);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    EXPECT_TRUE(line.empty());
    EXPECT_FALSE(reader.ReadLine(line)) << "a line after the end";
    return lines;
  }

  // The message of the EInOutError that opening |path| raises.
  std::string OpenError(const std::string& path) {
    try {
      TextFileReader reader(path);
    } catch (const EInOutError& error) {
      return error.what();
    }
    return "(opened)";
  }

  TempFolder folder_;
};

using Lines = std::vector<std::string>;

TEST_F(TextFileReaderTest, SplitsLinesAsTheRulesSay) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF",
       "Date;Value\r\n2024-03-04;1,00\r\n",
       {"Date;Value", "2024-03-04;1,00"}},
      {"mixed ends", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"blank lines", "\n\r\n\n", {"", "", ""}},
      {"lone CR dropped", "abc\rdef\r\n", {"abcdef"}},
      {"CR CR LF", "a\r\r\nb", {"a", "b"}},
      {"CR at the end", "a\r", {"a"}},
      {"lone CR alone", "\r", {""}},
      {"Ctrl-Z where a line begins",
       "a\n\x1A"
       "b\nc\n",
       {"a"}},
      {"Ctrl-Z as first byte",
       "\x1A"
       "abc\n",
       {}},
      {"Ctrl-Z inside a line",
       "ab\x1A"
       "cd\nef",
       {"ab", "cd", "ef"}},
      {"Ctrl-Z inside, then at a start",
       "ab\x1A\x1A"
       "cd\n",
       {"ab"}},
      {"Ctrl-Z inside, then LF", "ab\x1A\ncd", {"ab", "", "cd"}},
      {"NUL kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.what;
  }
}

TEST_F(TextFileReaderTest, DecodesUtf8AndTakesOtherBytesAsWindows1252) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string line;
  };
  const Case cases[] = {
      {"byte-order mark kept",
       "\xEF\xBB\xBF"
       "Date;Value\r\n",
       "\xEF\xBB\xBF"
       "Date;Value"},
      {"valid UTF-8", "Z\xC3\xA4hler \xE2\x82\xAC \xF0\x9F\x94\xA5\n",
       "Z\xC3\xA4hler \xE2\x82\xAC \xF0\x9F\x94\xA5"},
      {"Latin-1 range", "Z\xE4hler\n", "Z\xC3\xA4hler"},
      {"0x80..0x9F", "\x80\x8A\x9F\n", "\xE2\x82\xAC\xC5\xA0\xC5\xB8"},
      {"undefined in Windows-1252", "\x81\x8D\x8F\x90\x9D",
       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"truncated sequence", "\xE2\x82x", "\xC3\xA2\xE2\x80\x9Ax"},
      {"overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"above U+10FFFF", "\xF4\x90\x80\x80",
       "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
      {"lone continuation byte",
       "a\xA9"
       "b",
       "a\xC2\xA9"
       "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes), Lines{c.line}) << c.what;
  }
}

TEST_F(TextFileReaderTest, CtrlZAsAnOrdinaryByteStaysInItsLine) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const std::string fill(64 * 1024 - 1, 'x');
  const Case cases[] = {
      {"\x1A", {"\x1A"}},
      {"a\r\n\x1A\r\nb\r\n", {"a", "\x1A", "b"}},
      {"ab\x1A"
       "cd\n\x1A\x1A",
       {"ab\x1A"
        "cd",
        "\x1A\x1A"}},
      {fill + "\x1A" + "after", {fill + "\x1A" + "after"}},
  };
  const LineNeedle needle("\x1A");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 40)));
    EXPECT_EQ(ReadAll(c.bytes, CtrlZRule::kOrdinaryByte), c.lines);
    TextFileReader reader(folder_.Path("file.txt"), CtrlZRule::kOrdinaryByte);
    Lines found;
    std::string_view raw_line;
    while (reader.ReadRawLineHolding(needle, raw_line)) {
      found.push_back(DecodeUtf8OrWindows1252(raw_line));
    }
    Lines holding;
    for (const std::string& line : c.lines) {
      if (line.find('\x1A') != std::string::npos) holding.push_back(line);
    }
    EXPECT_EQ(found, holding);
  }
}

// A file the user keeps that has CRs and no LF at all, as a spreadsheet
// saves "CSV (Macintosh)": its CRs end its lines. One LF anywhere, even
// beyond the first block, makes it a file whose lone CRs are dropped.
TEST_F(TextFileReaderTest, UserFileOfCrsWithoutLfIsEndedByItsCrs) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  const std::string fill(70 * 1024, 'x');
  const Case cases[] = {
      {"CR-ended",
       "Date;Value\r2026-01-01;1,00\r2026-12-14;124000\r",
       {"Date;Value", "2026-01-01;1,00", "2026-12-14;124000"}},
      {"no final CR, a blank line", "a\r\rb", {"a", "", "b"}},
      {"lone CR in an LF file", "abc\rdef\r\n", {"abcdef"}},
      {"the LF beyond the first block",
       "a\rb" + fill + "\nc",
       {"ab" + fill, "c"}},
      {"Ctrl-Z kept", "a\x1A\rb\r", {"a\x1A", "b"}},
  };
  const std::string path = folder_.Path("file.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    TextFileReader reader(path, kUserFileRules);
    Lines lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(TextFileReaderTest, LinesAcrossReadBlocksStayWhole) {
  // The reader takes the file in blocks of 64 KiB; a CR LF pair or a UTF-8
  // sequence across a block border must not be split, and a line longer
  // than a block comes whole.
  const size_t block = 64 * 1024;
  const std::string before_border(block - 1, 'x');
  const std::string long_line(3 * block + 17, 'z');
  EXPECT_EQ(ReadAll(before_border + "\r\n" + long_line + "\nlast"),
            (Lines{before_border, long_line, "last"}));
  EXPECT_EQ(ReadAll(before_border + "\xC3\xA9"),
            Lines{before_border + "\xC3\xA9"});
  EXPECT_EQ(ReadAll(before_border + "\x1A" + "after"),
            (Lines{before_border, "after"}));
}

TEST_F(TextFileReaderTest, LinesHoldingANeedleAreThoseReadLineGives) {
  // The needle is sought in the raw bytes, so every byte that changes a
  // line (a lone CR, a Ctrl-Z) and every block border must be handled
  // as ReadLine handles it.
  const size_t block = 64 * 1024;
  const std::string fill(block - 10, 'x');
  const std::string cases[] = {
      "",
      "Value\n",
      "Value",
      "no\nValue 1\nother\nValue 2\nValue 3",
      "a\r\nValue 1\r\nb\r\nValue 2\r\n",
      "Val\rue split by a lone CR\nValue\r",
      "lone\rCR\nValue\n",
      "Value\r\r\nValue\n",
      "Val\x1Aue cut by Ctrl-Z\nValue\x1A"
      "after\nValue\n",
      "Value\n\x1AValue after the end\n",
      "\xC3\xA4Value\xE4\nValueValue\n",
      fill + "\nValue across the border",
      fill + "xxxxValue\r\nValue",
      fill + "xxxxxxxxx\rValue\nValue",
      fill + "xxxxxxxxx\r\nValue\n",
      fill + "Val\nValue\x1A\x1AValue",
      std::string(3 * block, 'V') + "Value\n" + fill + "Value\n",
  };
  const LineNeedle needle("Value");
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 40)));
    Lines expected;
    for (const std::string& line : ReadAll(bytes)) {
      if (line.find("Value") != std::string::npos) expected.push_back(line);
    }
    TextFileReader reader(folder_.Path("file.txt"));
    Lines found;
    std::string_view raw_line;
    while (reader.ReadRawLineHolding(needle, raw_line)) {
      found.push_back(DecodeUtf8OrWindows1252(raw_line));
    }
    EXPECT_TRUE(raw_line.empty());
    EXPECT_EQ(found, expected);
  }
}

TEST_F(TextFileReaderTest, NeedleFoundAtItsFirstOccurrence) {
  const LineNeedle needle(" Error: no error");
  EXPECT_EQ(needle.FindIn("x Error: no error Error: no error"), 1u);
  EXPECT_EQ(needle.FindIn(" Error: no erro"), std::string_view::npos);
  EXPECT_EQ(needle.FindIn("Error: no error"), std::string_view::npos);
  EXPECT_EQ(needle.FindIn(" EError: no error"), std::string_view::npos);
  EXPECT_EQ(needle.FindIn(""), std::string_view::npos);
}

TEST_F(TextFileReaderTest, OpenErrorsCarryTheirMessages) {
  WriteBytes(folder_.Path("plain"), "x");
  const std::string missing = folder_.Path("missing.csv");
  const std::string below_file = folder_.Path("plain/x.csv");
  const std::string long_name = folder_.Path(std::string(300, 'n'));
  EXPECT_EQ(OpenError(missing), "The specified file was not found");
  EXPECT_EQ(OpenError(below_file), "Invalid file name - " + below_file);
  EXPECT_EQ(OpenError(long_name), "Invalid file name - " + long_name);
#ifdef _WIN32
  // Windows' own numbers: a folder is access denied, a missing file 2.
  EXPECT_EQ(OpenError(folder_.path()), "File access denied");
  const std::error_code kNotFound(ERROR_FILE_NOT_FOUND, std::system_category());
#else
  EXPECT_EQ(OpenError(folder_.path()), "I/O error 21");
  const std::error_code kNotFound(ENOENT, std::generic_category());
#endif

  try {
    TextFileReader reader(missing);
    ADD_FAILURE();
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.error_code(), kNotFound);
  }
}

#ifdef _WIN32
// Windows' form of a file that another program holds open for writing: the
// open fails with the sharing violation's number, and works again once the
// other program has closed it.
TEST_F(TextFileReaderTest, FileHeldOpenForWritingGivesIOError32) {
  const std::string path = folder_.Write("held.csv", "Date;Value\r\n");
  Win32Handle writer(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
  ASSERT_TRUE(writer.valid());
  EXPECT_EQ(OpenError(path), "I/O error 32");
  writer.Close();
  TextFileReader reader(path);
  std::string line;
  EXPECT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "Date;Value");
}
#endif

// A file that opens but whose read fails names the read's own cause.
// Linux only: Windows has no file that opens for reading and then fails
// to read that Wine reproduces (it lets a handle read a range that another
// handle of the process has locked); there ReadSome's own test shows the
// system's code coming up, and MessagesOfOtherErrorNumbers its message.
#ifndef _WIN32
// Linux's form: /proc/self/mem opens, but its first page is mapped in no
// process, so reading it fails with EIO.
TEST_F(TextFileReaderTest, ReadFailureNamesTheSystemsCause) {
  TextFileReader reader("/proc/self/mem");
  std::string line;
  try {
    reader.ReadLine(line);
    ADD_FAILURE() << "read the first page of the process's memory";
  } catch (const EInOutError& error) {
    EXPECT_EQ(std::string(error.what()), "I/O error " + std::to_string(EIO));
    EXPECT_EQ(error.error_code(),
              std::error_code(EIO, std::generic_category()));
  }
  EXPECT_FALSE(reader.is_open()) << "a failed read closes the file";
}
#endif

#ifndef _WIN32
TEST_F(TextFileReaderTest, UnreadableFileIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read any file";
  const std::string path = folder_.Path("secret.csv");
  WriteBytes(path, "x\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_EQ(OpenError(path), "File access denied");
}
#endif

TEST_F(TextFileReaderTest, MessagesOfOtherErrorNumbers) {
#ifdef _WIN32
  EXPECT_EQ(FileErrorMessage(SystemError(ERROR_TOO_MANY_OPEN_FILES), "p"),
            "Too many open files");
  EXPECT_EQ(FileErrorMessage(SystemError(ERROR_ACCESS_DENIED), "p"),
            "File access denied");
  EXPECT_EQ(FileErrorMessage(SystemError(ERROR_SHARING_VIOLATION), "p"),
            "I/O error 32");
  // The C library's EIO (5) is no Windows access denied (5).
  EXPECT_EQ(
      FileErrorMessage(std::error_code(EIO, std::generic_category()), "p"),
      "I/O error " + std::to_string(EIO));
#else
  EXPECT_EQ(FileErrorMessage(SystemError(EMFILE), "p"), "Too many open files");
  EXPECT_EQ(FileErrorMessage(SystemError(EACCES), "p"), "File access denied");
  EXPECT_EQ(FileErrorMessage(SystemError(EIO), "p"),
            "I/O error " + std::to_string(EIO));
#endif
}

TEST_F(TextFileReaderTest, ReopensAndCloses) {
  WriteBytes(folder_.Path("a"), "first\n");
  WriteBytes(folder_.Path("b"), "second\n");
  TextFileReader reader;
  std::string line;
  EXPECT_FALSE(reader.ReadLine(line));  // nothing open
  reader.Open(folder_.Path("a"));
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "first");
  reader.Open(folder_.Path("b"));
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "second");
  reader.Close();
  EXPECT_FALSE(reader.is_open());
  EXPECT_FALSE(reader.ReadLine(line));
}

}  // namespace
}  // namespace torvalin
