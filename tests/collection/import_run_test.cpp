// The numbers and dates of a readings file as spreadsheets write them.
#include "collection/import_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/errors.h"

namespace torvalin {
namespace {

// Feeds tables of texts to ReadSpreadsheetNumber and ParseDayText and checks the value, the
// EConvertError or the missing day that comes back. With no decimal mark given, the last of point
// and comma counts as decimal and the other one groups digits, so 4.210,5 is 4210.5. A given mark
// overrules this: 4.210 under the comma is 4210.
TEST(SpreadsheetNumberTest, ReadsTheDecimalMarkGivenOrTheLast) {
  struct Case {
    const char* text;
    std::optional<char> decimal_mark;
    long double value;
  };
  const Case cases[] = {
      {"4210", std::nullopt, 4210},
      {"4210,5", std::nullopt, 4210.5},
      {"4210.5", std::nullopt, 4210.5},
      {"4.210,5", std::nullopt, 4210.5},
      {"4,210.5", std::nullopt, 4210.5},
      {"1,234,567.5", std::nullopt, 1234567.5},
      {"4.210,5", ',', 4210.5},
      {"4.210", ',', 4210},
      {"4,210.5", '.', 4210.5},
      {"4,210", '.', 4210},
      {"4210,5", ',', 4210.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadSpreadsheetNumber(c.text, c.decimal_mark), c.value);
  }
}

// A grouping mark may not come after the decimal one, as in 1.101,5 under the point, nor may the
// decimal mark occur twice, as in 4.210.5 or in 4,2,1 under the comma.
TEST(SpreadsheetNumberTest, RefusesATextThatIsNoNumber) {
  struct Case {
    const char* text;
    std::optional<char> decimal_mark;
  };
  const Case cases[] = {
      {"", std::nullopt}, {"abc", std::nullopt}, {"4.210.5", std::nullopt},
      {"1.101,5", '.'},   {"4,210.5", ','},      {"4,2,1", ','},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THROW(ReadSpreadsheetNumber(c.text, c.decimal_mark), EConvertError);
  }
}

TEST(DayTextTest, ReadsBothFormsAnImportTakes) {
  struct Case {
    const char* text;
    const char* day;  // nullptr: none
  };
  const Case cases[] = {
      {"2024-10-01", "2024-10-01"}, {"01.10.2024", "2024-10-01"},
      {"1.1.2025", "2025-01-01"},   {"31.09.2024", nullptr},
      {"2024-02-30", nullptr},      {"Okt 2024", nullptr},
      {"01/10/2024", nullptr},      {"01.10.24", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Day> day = ParseDayText(c.text);
    // This must end the test on a mismatch: a day found where none is expected would be compared
    // with a null pointer below.
    ASSERT_EQ(day.has_value(), c.day != nullptr);
    if (day) {
      EXPECT_EQ(DateText(*day), c.day);
    }
  }
}

}  // namespace
}  // namespace torvalin
