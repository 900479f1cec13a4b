// The readings and days of the report's tests, from their text: a day
// from "yyyy-mm-dd", the readings of the CSV file's lines as the report
// collects them.
#ifndef TORVALIN_TESTS_SUPPORT_READING_LINES_H_
#define TORVALIN_TESTS_SUPPORT_READING_LINES_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "readings/readings.h"

namespace torvalin::testing {

// The day of |text|; a failure of the test when it is none.
inline Day D(const char* text) {
  const std::optional<Day> day = ParseDateText(text);
  EXPECT_TRUE(day) << text;
  return day.value_or(Day{});
}

// The readings of the CSV file's |lines| ("2024-03-01;1234.5").
inline std::vector<Reading> Readings(const std::vector<std::string>& lines) {
  ReadingsCollector collector;
  for (const std::string& line : lines) collector.AddLine(line);
  return collector.Finish();
}

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_READING_LINES_H_
