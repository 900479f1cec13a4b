#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "collection/log_value.h"
#include "platform/errors.h"
#include "support/decimal_separators.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using testing::FsPath;
using testing::TempFolder;
using testing::WithSeparator;
using testing::WriteBytes;

// What reading a folder fails with, as the reader names it.
#ifdef _WIN32
constexpr const char* kFolderReadFailure = "File access denied";
#else
constexpr const char* kFolderReadFailure = "I/O error 21";
#endif

struct LogCase {
  const char* name;
  const char* log;                     // as the device writes it
  std::optional<long double> value;    // the result, or
  const char* failing_text = nullptr;  // the value text of the error
};

const LogCase kLogCases[] = {
    {"empty file", "", 0},
    {"no matching line", "12:00:00 Start\n12:00:01 Counter ok\n", 0},
    {"device reports an error", "12:00:00 Value: 12.5 Error: sensor timeout\n",
     0},
    {"last matching line decides",
     "Value: 12.5 Error: no error\nother\nValue: 13.25 Error: no error\n",
     13.25L},
    {"first failure ends it although a later line converts",
     "Value: 12.3abc Error: no error\nValue: 13.25 Error: no error\n",
     std::nullopt, "12#3abc"},
    {"every matching line must convert",
     "Value: 13.25 Error: no error\nValue: 12.3abc Error: no error\n",
     std::nullopt, "12#3abc"},
    {"status marker before value marker", " Error: no error Value: 12.5\n",
     std::nullopt, ""},
    {"nothing between, sharing the blank", "Value: Error: no error\n",
     std::nullopt, ""},
    {"nothing between, a blank of its own", "Value:  Error: no error\n",
     std::nullopt, ""},
    {"blanks around the number", "Value:    12.5    Error: no error\n", 12.5L},
    {"tab before the number", "Value: \t12.5 Error: no error\n", std::nullopt,
     "\t12#5"},
    {"tab after the number", "Value: 12.5\t Error: no error\n", std::nullopt,
     "12#5\t"},
    {"value marker twice", "Value: Value: 12.5 Error: no error\n", std::nullopt,
     "Value: 12#5"},
    {"first status marker counts",
     " Error: no error Value: 12.5 Error: no error\n", std::nullopt, ""},
    {"text around the markers, with dots",
     "2024.03.04 12:00:00.123 Value: 12.5 Error: no error (x=1.5.6)\n", 12.5L},
    {"markers in other letter case",
     "value: 12.5 Error: no error\nValue: 12.5 error: no error\n"
     "VALUE: 12.5 ERROR: NO ERROR\n",
     0},
    {"status marker without its blank", "Value: 12.5Error: no error\n", 0},
    {"whole number", "Value: 12 Error: no error\n", 12},
    {"exponent", "Value: 1.5E3 Error: no error\n", 1500},
    {"negative", "Value: -3.5 Error: no error\n", -3.5L},
    {"thousands separator", "Value: 1,234.5 Error: no error\n", std::nullopt,
     "1,234#5"},
    {"CR LF and no final line end",
     "Value: 1.5 Error: no error\r\nValue: 2.5 Error: no error", 2.5L},
    {"the point alone", "Value: . Error: no error\n", 0},
    {"two points", "Value: 1.2.3 Error: no error\n", std::nullopt, "1#2#3"},
    {"a point after the digits", "Value: 12. Error: no error\n", 12},
    {"a lone CR inside the marker is dropped", "Value: 1.5 Err\ror: no error\n",
     1.5L},
    {"a Ctrl-Z inside the marker ends the line",
     "Value: 1.5 Err\x1Aor: no error\n", 0},
    {"an earlier value beyond the range fails",
     "Value: 1E5000 Error: no error\nValue: 2 Error: no error\n", std::nullopt,
     "1E5000"},
    // The message names the first 40 characters of a longer text, a
    // decimal separator of two bytes, or a byte decoded to two, as one.
    {"a bad text of 40 characters is named whole",
     "Value: 1.2222222222222222222222222222222222222x Error: no error\n",
     std::nullopt, "1#2222222222222222222222222222222222222x"},
    {"a longer one by its first 40 characters",
     "Value: 1.2222222222222222222222222222222222222xy Error: no error\n",
     std::nullopt, "1#2222222222222222222222222222222222222x\xE2\x80\xA6"},
    {"characters, not bytes, are counted",
     "Value: \xE9xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx Error: no error\n",
     std::nullopt,
     "\xC3\xA9xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\xE2\x80\xA6"},
    {"an earlier value near the range converts",
     "Value: 1E301 Error: no error\nValue: 2 Error: no error\n", 2},
};

class LoadValueTest : public ::testing::TestWithParam<const char*> {
 protected:
  TempFolder folder_;
};

TEST_P(LoadValueTest, TakesTheLastMatchingLine) {
  const std::string separator = GetParam();
  for (const LogCase& c : kLogCases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder_.Write("log.txt", c.log);
    if (c.value.has_value()) {
      EXPECT_EQ(LoadValue(file, separator), *c.value);
      continue;
    }
    try {
      LoadValue(file, separator);
      ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "'" + WithSeparator(c.failing_text, separator) +
                              "' is not a valid floating point value");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, LoadValueTest,
                         ::testing::ValuesIn(testing::kDecimalSeparators),
                         testing::SeparatorName);

// A comma from the device is no decimal point: it converts only where the
// locale's separator happens to be the comma.
TEST(LoadValueSeparatorTest, DeviceCommaDependsOnTheSeparator) {
  TempFolder folder;
  const std::string file =
      folder.Write("log.txt", "Value: 12,5 Error: no error\n");
  EXPECT_EQ(LoadValue(file, ","), 12.5L);
  try {
    LoadValue(file, ".");
    ADD_FAILURE() << "12,5 converted under the point";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12,5' is not a valid floating point value");
  }
}

// Where the separator begins with a digit, the device's point no longer
// stands between the digits: the first line fails although the second
// converts.
TEST(LoadValueSeparatorTest, SeparatorBeginningWithADigitChangesThePlainForm) {
  TempFolder folder;
  const std::string file = folder.Write(
      "log.txt", "Value: 12.5 Error: no error\nValue: 7 Error: no error\n");
  try {
    LoadValue(file, "1x");
    ADD_FAILURE() << "12.5 converted under the separator 1x";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'121x5' is not a valid floating point value");
  }
  EXPECT_EQ(LoadValue(file, "x1"), 7);
}

TEST(LoadValueSeparatorTest, MissingFileFailsWithTheReadersMessage) {
  TempFolder folder;
  try {
    LoadValue(folder.Path("log_2024-03-04.txt"), ",");
    ADD_FAILURE() << "a missing file gave a value";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "The specified file was not found");
  }
}

// A run reads the value of the file it has just saved from the bytes it
// wrote, but the file is opened all the same: whatever happened to it in
// between counts as before. The written bytes below name another value
// than the file, so each case shows which of the two was read.
TEST(LoadValueWrittenTest, WrittenBytesStandInOnlyForTheVeryFileWritten) {
  const std::string saved = "Value: 12.5 Error: no error\n";
  const std::string written_bytes = "Value: 99.5 Error: no error\n";
  ASSERT_EQ(saved.size(), written_bytes.size());
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> change;
    std::optional<long double> value;  // or the failure:
    const char* failure = nullptr;
  };
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, 99.5L},
      {"removed", [](const std::string& path) { RemoveFile(path); },
       std::nullopt, "The specified file was not found"},
      {"replaced by a new file",
       [](const std::string& path) {
         WriteBytes(path + ".new", "Value: 3 Error: no error\n");
         std::filesystem::rename(FsPath(path + ".new"), FsPath(path));
       },
       3},
      {"written to",
       [](const std::string& path) {
         std::ofstream(FsPath(path), std::ios::binary | std::ios::app)
             << "Value: 4 Error: no error\n";
       },
       4},
      {"a folder in its place",
       [](const std::string& path) {
         RemoveFile(path);
         std::filesystem::create_directory(FsPath(path));
       },
       std::nullopt, kFolderReadFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.Write("log.txt", saved);
    WrittenContent written;
    {
      std::error_code error;
      FileDescriptor file = OpenForReading(path, error, written.version);
      ASSERT_TRUE(file.valid());
    }
    written.bytes = written_bytes;
    c.change(path);
#ifdef _WIN32
    // No version is known there: the file is read back whatever happened.
    if (std::string_view(c.name) == "unchanged") {
      EXPECT_EQ(LoadValue(path, ".", &written), 12.5L);
      continue;
    }
#endif
    if (c.value.has_value()) {
      EXPECT_EQ(LoadValue(path, ".", &written), *c.value);
      continue;
    }
    try {
      LoadValue(path, ".", &written);
      ADD_FAILURE() << "no failure";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), c.failure);
    }
  }
}

}  // namespace
}  // namespace torvalin
