// What the tests of the report's dated files share: a day from its text,
// and a file in a temporary folder, read as the report reads it.
#ifndef TORVALIN_TESTS_REPORT_DATED_FILE_FIXTURE_H_
#define TORVALIN_TESTS_REPORT_DATED_FILE_FIXTURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "report/calendar.h"
#include "support/temp_folder.h"

namespace torvalin::report {

inline Day D(const char* text) {
  const std::optional<Day> day = ParseDateText(text);
  EXPECT_TRUE(day) << text;
  return day.value_or(Day{});
}

class DatedFileTest : public ::testing::Test {
 protected:
  // The path of a file holding |bytes|, the same file each time.
  std::string Write(const std::string& bytes) {
    const std::string path = folder_.Path("Dated.csv");
    testing::WriteBytes(path, bytes);
    return path;
  }

  testing::TempFolder folder_;
};

}  // namespace torvalin::report

#endif  // TORVALIN_TESTS_REPORT_DATED_FILE_FIXTURE_H_
