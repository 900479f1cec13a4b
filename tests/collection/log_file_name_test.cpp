/*
 * Checks that LogFileName and ParseLogFileName undo each other for days from year 1 to year 9999,
 * and that names departing from the log_YYYY-MM-DD.txt form, even in letter case, give no day.
 */
#include "collection/log_file_name.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace torvalin {
namespace {

TEST(LogFileNameTest, NamesEachDayAndReadsItsNameBack) {
  for (const char* date :
       {"2024-03-05", "2024-02-29", "0001-01-01", "9999-12-31", "1999-12-31"}) {
    const Day day = *ParseDateText(date);
    const std::string name = LogFileName(day);
    EXPECT_EQ(name, "log_" + std::string(date) + ".txt");
    EXPECT_EQ(ParseLogFileName(name), day) << name;
  }
}

TEST(LogFileNameTest, ReadsNoOtherName) {
  // The form alone is not enough: 2023 has no 29 February, and year 0000 is refused too.
  for (const char* name :
       {"log_2023-02-29.txt", "log_2024-3-05.txt", "log_2024-03-05.txt~",
        "Log_2024-03-05.txt", "log_2024-03-05.TXT", "log_2024-03-05",
        "2024-03-05.txt", "log_20240305.txt", "log_2024-03-05 .txt",
        "log_0000-01-01.txt", "log_.txt", ""}) {
    EXPECT_FALSE(ParseLogFileName(name)) << name;
  }
}

}  // namespace
}  // namespace torvalin
