/*
 * Checks, from the smallest piece up, how text becomes meter readings: a decimal number, a number
 * within bounds, one line, lines gathered by a ReadingsCollector, and a whole file read by
 * LoadReadings. A line that is no reading is passed over, but LoadReadings fails on a dated number
 * outside the bounds, and the tests keep these two outcomes apart. The number tests also cover the
 * way back from a double to text. The last test works on finished readings and looks for days that
 * stand far from the rest.
 */
#include "report/readings.h"

#include <gtest/gtest.h>

#include <cfloat>

#include <cmath>

#include "platform/errors.h"
#include "report/dated_file_fixture.h"
#include "report/decimal_number.h"
#include "support/temp_folder.h"

namespace torvalin::report {
namespace {

TEST(DecimalNumberTest, TakesEitherSeparatorAndNothingElse) {
  struct Case {
    const char* text;
    double value;
  };
  // Comma and point mean the same, blanks around the number are ignored, and digits may be missing
  // on one side of the separator: ",5" is 0.5 and "5." is 5.
  const Case good[] = {
      {"1234,57", 1234.57},
      {"1234.57", 1234.57},
      {" 12,5\t", 12.5},
      {"-3,14", -3.14},
      {"+7", 7},
      {",5", 0.5},
      {"5.", 5},
      {"1,2345679E08", 123456790},
      {"1E08", 1e8},
      {"-2,5E08", -2.5e8},
      {"2e-3", 0.002},
      {"0,00", 0},
  };
  for (const Case& c : good) {
    std::optional<double> value = ParseDecimalNumber(c.text);
    ASSERT_TRUE(value) << c.text;
    EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
  }
  // The whole text has to be one number. "1.234,57" is refused rather than read with a thousands
  // separator, and so are hexadecimal, inf and nan, which the C library's strtod would accept.
  // "1e999" does not fit in a double.
  for (const char* bad :
       {"", " ", "abc", "1.234,57", "1,2,3", "12 5", "0x1A", "inf", "nan", "1e",
        "1e+", "E5", ".", "-", "--1", "1e999", "12;5", "12,5 kWh"}) {
    EXPECT_FALSE(ParseDecimalNumber(bad)) << bad;
  }
}

TEST(DecimalNumberTest, FormatsTwoDecimalsHalfAwayFromZero) {
  // 0.125 is exact in binary and therefore a true tie; rounding half to even would give 0,12.
  EXPECT_EQ(FormatTwoDecimals(0.125, ","), "0,13");
  EXPECT_EQ(FormatTwoDecimals(42.5, "."), "42.50");
  // A value that rounds to zero loses its minus sign.
  EXPECT_EQ(FormatTwoDecimals(-0.004, ","), "0,00");
  // The separator may be several bytes long. The expected literal is split because the digits 89
  // would otherwise join the hex escape.
  EXPECT_EQ(FormatTwoDecimals(1234567.891, "\xD9\xAB"),
            "1234567\xD9\xAB"
            "89");
  // Here the number of decimals is not fixed: 42.5 keeps one, a third gets sixteen and 31 has no
  // point at all.
  EXPECT_EQ(FormatShortest(42.5), "42.5");
  EXPECT_EQ(FormatShortest(1.0 / 3), "0.3333333333333333");
  EXPECT_EQ(FormatShortest(31), "31");
  // JSON has no NaN, so the text is its word for no value.
  EXPECT_EQ(FormatShortest(std::nan("")), "null");
}

TEST(DecimalNumberTest, HugeValuesAreWrittenWithTheirOwnDigits) {
  // Scaled by 100 for the rounding, these would overflow or lose cents.
  for (double value : {1e307, -1e307, DBL_MAX, -DBL_MAX, 0x1p53 + 2, 1e20}) {
    SCOPED_TRACE(value);
    const std::string text = FormatTwoDecimals(value, ".");
    // Keeps size() - 3 below from wrapping round. Four characters are the least a result can have:
    // a digit and ".00".
    ASSERT_GE(text.size(), 4u);
    // Doubles of this size have no fraction bits, so these values are whole numbers and their
    // decimals must be zeros.
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
    // An exact comparison: the digits written must lead back to the very same double.
    EXPECT_EQ(ParseDecimalNumber(text), value);
  }
  EXPECT_EQ(FormatTwoDecimals(0x1p53 + 2, ","), "9007199254740994,00");
  // The product is 1.75e301. Only the first digits are compared, since the later ones are those of
  // the nearest double and not plain zeros.
  EXPECT_EQ(FormatTwoDecimals(1e300 * 17.5, ",").substr(0, 4), "1750");
}

// A number too large for a double lies beyond every bound, on the side of
// its sign; one too small for a double stays no number.
TEST(DecimalNumberTest, ABoundedNumberSaysWhyItIsNone) {
  // A number outside its bounds is still a number: is_number stays true while value is empty, and
  // above tells which side it lies on. The fault is empty just where there is a value.
  struct Case {
    const char* text;
    const ValueBounds* bounds;
    std::optional<double> value;
    bool is_number;
    bool above;
    const char* fault;
  };
  // The bounds themselves are allowed: 1000000, -90 and 1e12 pass. "0.1e310" equals 1e309 and
  // overflows although it starts below one. Under a lower bound of 0 the fault says "is negative";
  // under -90 it names the bound.
  const Case cases[] = {
      {"1000000", &kAmountBounds, 1e6, true, false, ""},
      {"0", &kAmountBounds, 0.0, true, false, ""},
      {"1000000,01", &kAmountBounds, std::nullopt, true, true,
       "'1000000,01' is more than 1000000"},
      {"1e309", &kAmountBounds, std::nullopt, true, true,
       "'1e309' is more than 1000000"},
      {"0.1e310", &kAmountBounds, std::nullopt, true, true,
       "'0.1e310' is more than 1000000"},
      {"-1e309", &kAmountBounds, std::nullopt, true, false,
       "'-1e309' is negative"},
      {"1e-400", &kAmountBounds, std::nullopt, false, false,
       "'1e-400' is not a number"},
      {"1e", &kAmountBounds, std::nullopt, false, false,
       "'1e' is not a number"},
      {"-90", &kTemperatureBounds, -90.0, true, false, ""},
      {"-90,5", &kTemperatureBounds, std::nullopt, true, false,
       "'-90,5' is less than -90"},
      {"60.5", &kTemperatureBounds, std::nullopt, true, true,
       "'60.5' is more than 60"},
      {"1e12", &kMeterReadingBounds, 1e12, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const BoundedNumber number = ParseBoundedNumber(c.text, *c.bounds);
    EXPECT_EQ(number.value, c.value);
    EXPECT_EQ(number.is_number, c.is_number);
    EXPECT_EQ(number.above, c.above);
    EXPECT_EQ(number.fault, c.fault);
  }
}

TEST(ReadingsTest, ALineIsAReadingOnlyWithADateAndANumber) {
  struct Case {
    const char* line;
    const char* date = nullptr;  // nullptr: no reading
    double value = 0;
  };
  // The date must fill its cell exactly, while the number may have blanks around it. A third cell,
  // a missing number or a day that does not exist makes the line no reading.
  const Case cases[] = {
      {.line = "2024-03-04;1234,57", .date = "2024-03-04", .value = 1234.57},
      {.line = "2024-03-04;1234.57", .date = "2024-03-04", .value = 1234.57},
      {.line = "2024-03-04;1,2345679E08",
       .date = "2024-03-04",
       .value = 123456790},
      {.line = "2024-03-04; 12,5 ", .date = "2024-03-04", .value = 12.5},
      {.line = "Date;Value", .date = nullptr},
      {.line = "", .date = nullptr},
      {.line = "Note: meter changed 2024-03-04;", .date = nullptr},
      {.line = "2024-03-04", .date = nullptr},
      {.line = "2024-03-04;", .date = nullptr},
      {.line = "2024-03-04;12,5;extra", .date = nullptr},
      {.line = "2024-02-30;12,5", .date = nullptr},
      {.line = " 2024-03-04;12,5", .date = nullptr},
      {.line = "2024-03-04 ;12,5", .date = nullptr},
      {.line = "2024-03-04;abc", .date = nullptr},
      // Numbers no meter reads, which LoadReadings refuses.
      {.line = "2024-03-04;1E308", .date = nullptr},
      {.line = "2024-03-04;-5", .date = nullptr},
      {.line = "2024-03-04;1000000000000", .date = "2024-03-04", .value = 1e12},
  };
  for (const Case& c : cases) {
    std::optional<Reading> reading = ParseReadingLine(c.line);
    // Rows without a date end here, so the null pointer never reaches the comparison of dates
    // below.
    if (c.date == nullptr) {
      EXPECT_FALSE(reading) << c.line;
      continue;
    }
    ASSERT_TRUE(reading) << c.line;
    EXPECT_EQ(DateText(reading->day), c.date);
    EXPECT_DOUBLE_EQ(reading->value, c.value);
  }
}

TEST(ReadingsTest, SortsKeepsEachDaysLastLineAndDropsZeros) {
  ReadingsCollector collector;
  // The day's last line is chosen first and zeros are dropped afterwards. The other way round,
  // 2024-03-04 would keep its 105 although a later line set it to 0.
  for (const char* line : {
           "Date;Value",
           "2024-03-05;110,00",
           "2024-03-01;100,00",
           "2024-03-03;0,00",    // no good value that day
           "2024-03-02;999,00",  // replaced by the day's last line
           "my note",
           "2024-03-02;102,00",
           "2024-03-04;105,00",  // replaced by a 0: no reading that day
           "2024-03-04;0",
           "2024-03-06;-0,00",
       }) {
    collector.AddLine(line);
  }
  const std::vector<Reading> readings = collector.Finish();
  // Left are 03-01, 03-02 and 03-05, by day and not in the order of the lines. "-0,00" counts as
  // zero as well.
  ASSERT_EQ(readings.size(), 3u);
  EXPECT_EQ(DateText(readings[0].day), "2024-03-01");
  EXPECT_EQ(readings[0].value, 100);
  EXPECT_EQ(DateText(readings[1].day), "2024-03-02");
  EXPECT_EQ(readings[1].value, 102);
  EXPECT_EQ(DateText(readings[2].day), "2024-03-05");
  EXPECT_EQ(readings[2].value, 110);
  // Finish hands the readings over and leaves the collector empty, so a second call has nothing to
  // return.
  EXPECT_TRUE(collector.Finish().empty());
}

TEST(ReadingsTest, LoadsWithTheLineReaderAndItsMessages) {
  testing::TempFolder folder;
  // CR LF, LF, a lone CR inside a line, a Ctrl-Z, which is an ordinary
  // byte of the CSV file as LoadCSV reads it, and a last line without
  // its end.
  const std::string path =
      folder.Write("Values.csv",
                   "Date;Value\r\n2024-03-01;10\r0,5\n\x1A\r\n"
                   "2024-03-02;12,5\r\nnote\x1A\n2024-03-03;13");
  // The lone CR is dropped from within its line, so "10" and "0,5" join to "100,5". Ctrl-Z must
  // not end the file: two readings follow the first one, and the last has no line end.
  const std::vector<Reading> readings = LoadReadings(path);
  ASSERT_EQ(readings.size(), 3u);
  EXPECT_EQ(readings[0].value, 100.5);
  EXPECT_EQ(readings[1].value, 12.5);
  EXPECT_EQ(readings[2].value, 13);

  // FAIL is reached only if nothing is thrown. An exception of another type passes this handler
  // and fails the test through the framework.
  try {
    LoadReadings(folder.Path("missing.csv"));
    FAIL() << "a missing file must fail";
  } catch (const EInOutError& error) {
    EXPECT_STREQ(error.what(), "The specified file was not found");
  }
}

class ReadingsFileTest : public DatedFileTest {};

// Kept, such a reading made "INF" of the report's use and costs; a number
// past a double was skipped without a word.
TEST_F(ReadingsFileTest, ANumberNoMeterReadsNamesItsPlace) {
  const BadFile cases[] = {
      {"Date;Value\r\n2024-03-01;100\r\n2024-03-02;1E308\r\n",
       ":3:2: '1E308' is more than 1000000000000", 3, 2},
      {"2024-03-01;-1E308\n", ":1:2: '-1E308' is negative", 1, 2},
      {"2024-03-01;1e309\n", ":1:2: '1e309' is more than 1000000000000", 1, 2},
      {"2024-03-01; -5 \n", ":1:2: '-5' is negative", 1, 2},
      {"2024-03-01;1000000000000,5\n",
       ":1:2: '1000000000000,5' is more than 1000000000000", 1, 2},
  };
  ExpectBadFiles(cases, [](const std::string& path) { LoadReadings(path); });
}

TEST(ReadingsTest, ALoneReadingIsMoreThanAYearFromReadingsCloseToEachOther) {
  struct Case {
    const char* name;
    std::vector<const char*> days;
    std::vector<const char*> lone;
  };
  // A lone reading is more than a year from its neighbour on each side where it has one, and some
  // other two readings must lie within a year of each other to show where the rest belongs.
  // Without such a pair, as with two readings or yearly ones, none is lone. The year goes by the
  // calendar: 2023-03-01 to 2024-03-01 is 366 days and still not more than a year, where a fixed
  // 365 would mark it.
  const Case cases[] = {
      {"a mistyped year at the start",
       {"0224-02-15", "2024-02-14", "2024-02-16"},
       {"0224-02-15"}},
      {"a mistyped year at the end",
       {"2024-02-14", "2024-02-16", "2204-02-15"},
       {"2204-02-15"}},
      {"one in the middle, years from both sides",
       {"2020-01-01", "2020-01-02", "2022-06-01", "2024-01-01", "2024-01-02"},
       {"2022-06-01"}},
      {"one in the middle, close to one side",
       {"2020-01-01", "2020-01-02", "2020-06-01", "2024-01-01"},
       {"2024-01-01"}},
      {"both ends",
       {"1024-05-01", "2024-05-01", "2024-05-02", "3024-05-01"},
       {"1024-05-01", "3024-05-01"}},
      {"exactly a year is not more",
       {"2023-03-01", "2024-03-01", "2024-03-02"},
       {}},
      {"a day more than a year",
       {"2023-03-01", "2024-03-02", "2024-03-03"},
       {"2023-03-01"}},
      {"from February 29 a year on is March 1",
       {"2024-02-29", "2025-03-01", "2025-03-02"},
       {}},
      {"two readings", {"0001-01-01", "9999-12-31"}, {}},
      {"one reading", {"2024-01-01"}, {}},
      {"none", {}, {}},
      {"readings once a year or less often",
       {"2020-01-10", "2021-02-01", "2022-03-01", "2024-01-01"},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<Reading> readings;
    // The values rise by 1 from 101, so neither zeros nor falls come into these cases; they differ
    // in their days alone.
    double value = 100;
    for (const char* day : c.days)
      readings.push_back({*ParseDateText(day), ++value});
    std::vector<std::string> lone;
    for (const Day day : LoneReadings(readings)) lone.push_back(DateText(day));
    // The expected days are turned into strings because comparing the pointers would compare
    // addresses.
    EXPECT_EQ(lone, std::vector<std::string>(c.lone.begin(), c.lone.end()))
        << c.name;
  }
}

}  // namespace
}  // namespace torvalin::report
