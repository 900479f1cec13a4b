/*
 * Runs ParseBoundedNumber over a table of texts and bounds and compares the whole result: value,
 * is_number, above and fault. In these cases the value is empty just when there is a fault text,
 * above is set only for a number over the upper bound, and the bounds themselves are accepted, as
 * 1000000 and -90 show.
 */
#include "table/bounded_number.h"

#include <gtest/gtest.h>

#include <optional>

#include "table/value_bounds.h"

namespace torvalin {
namespace {

// A number too large for a double lies beyond every bound, on the side of
// its sign; one too small for a double stays no number.
TEST(BoundedNumberTest, ABoundedNumberSaysWhyItIsNone) {
  struct Case {
    const char* text;
    const ValueBounds* bounds;
    std::optional<double> value;
    bool is_number;
    bool above;
    const char* fault;
  };
  // Comma and point both serve as the decimal sign, so '1000000,01' is a hundredth over the bound.
  // 0.1e310 equals 1e309, beyond the largest double of about 1.8e308. The fault quotes the text as
  // given.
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

}  // namespace
}  // namespace torvalin
