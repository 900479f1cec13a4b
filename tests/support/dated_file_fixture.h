// What the tests of the dated files share: a day from its text,
// and a file in a temporary folder, read as the report reads it.
#ifndef TORVALIN_TESTS_SUPPORT_DATED_FILE_FIXTURE_H_
#define TORVALIN_TESTS_SUPPORT_DATED_FILE_FIXTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "calendar/calendar.h"
#include "platform/errors.h"
#include "support/reading_lines.h"
#include "support/temp_folder.h"
#include "table/dated_file.h"

namespace torvalin {

using testing::D;

// A file that is no good one, and the place its error names.
struct BadFile {
  std::string text;
  const char* message;  // after the file's path
  int line;
  int column;  // 0: the whole line
};

class DatedFileTest : public ::testing::Test {
 protected:
  using Load = std::function<void(const std::string& path)>;

  // Expects |load| of each file to throw the DatedFileError that names it.
  void ExpectBadFiles(std::span<const BadFile> files, const Load& load) {
    for (const BadFile& file : files) {
      SCOPED_TRACE(file.text);
      const std::string path = Write(file.text);
      try {
        load(path);
        ADD_FAILURE() << "no error";
      } catch (const DatedFileError& error) {
        EXPECT_EQ(error.what(), path + file.message);
        EXPECT_EQ(error.file(), path);
        EXPECT_EQ(error.line(), file.line);
        EXPECT_EQ(error.column(), file.column);
      }
    }
  }

  // Expects |load| of a file that is not there to fail as the values
  // file's load does.
  void ExpectAMissingFileFails(const Load& load) {
    try {
      load(folder_.Path("missing.csv"));
      FAIL() << "a missing file must fail";
    } catch (const EInOutError& error) {
      EXPECT_STREQ(error.what(), "The specified file was not found");
    }
  }

  // The path of a file holding |bytes|, the same file each time.
  std::string Write(const std::string& bytes) {
    const std::string path = folder_.Path("Dated.csv");
    testing::WriteBytes(path, bytes);
    return path;
  }

  testing::TempFolder folder_;
};

}  // namespace torvalin

#endif  // TORVALIN_TESTS_SUPPORT_DATED_FILE_FIXTURE_H_
