/*
 * Checks the reading and writing of decimal numbers. ParseDecimalNumber gives an optional that is
 * empty for text it refuses, while FormatTwoDecimals and FormatShortest turn doubles into text.
 * The last test joins both directions: a huge value is formatted, and parsing that text must give
 * the same double.
 */
#include "text/decimal_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

namespace torvalin {
namespace {

TEST(DecimalNumberTest, TakesEitherSeparatorAndNothingElse) {
  struct Case {
    const char* text;
    double value;
  };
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
    // Stops the test on an empty optional, which the next line would dereference.
    ASSERT_TRUE(value) << c.text;
    EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
  }
  for (const char* bad :
       {"", " ", "abc", "1.234,57", "1,2,3", "12 5", "0x1A", "inf", "nan", "1e",
        "1e+", "E5", ".", "-", "--1", "1e999", "12;5", "12,5 kWh"}) {
    EXPECT_FALSE(ParseDecimalNumber(bad)) << bad;
  }
}

TEST(DecimalNumberTest, FormatsTwoDecimalsHalfAwayFromZero) {
  // 0.125 is exact in binary, so this is a real tie: it goes up to 0,13, not to the even 0,12.
  EXPECT_EQ(FormatTwoDecimals(0.125, ","), "0,13");
  EXPECT_EQ(FormatTwoDecimals(42.5, "."), "42.50");
  // Rounds to zero, and zero is written without the minus.
  EXPECT_EQ(FormatTwoDecimals(-0.004, ","), "0,00");
  // The separator may be several bytes long. The expected literal is split because the hex escape
  // would otherwise take in the digits 89.
  EXPECT_EQ(FormatTwoDecimals(1234567.891, "\xD9\xAB"),
            "1234567\xD9\xAB"
            "89");
  EXPECT_EQ(FormatShortest(42.5), "42.5");
  EXPECT_EQ(FormatShortest(1.0 / 3), "0.3333333333333333");
  EXPECT_EQ(FormatShortest(31), "31");
  EXPECT_EQ(FormatShortest(std::nan("")), "null");
}

TEST(DecimalNumberTest, HugeValuesAreWrittenWithTheirOwnDigits) {
  // Scaled by 100 for the rounding, these would overflow or lose cents.
  for (double value : {1e307, -1e307, DBL_MAX, -DBL_MAX, 0x1p53 + 2, 1e20}) {
    SCOPED_TRACE(value);
    const std::string text = FormatTwoDecimals(value, ".");
    // For a shorter text, size() - 3 below could wrap around and make substr throw.
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
    EXPECT_EQ(ParseDecimalNumber(text), value);
  }
  EXPECT_EQ(FormatTwoDecimals(0x1p53 + 2, ","), "9007199254740994,00");
  EXPECT_EQ(FormatTwoDecimals(1e300 * 17.5, ",").substr(0, 4), "1750");
}

}  // namespace
}  // namespace torvalin
