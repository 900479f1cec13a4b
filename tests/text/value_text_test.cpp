#include "text/value_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "support/decimal_separators.h"
#include "support/scoped_locale.h"

namespace torvalin {
namespace {

struct Case {
  long double value;
  const char* text;  // with "," as decimal separator
};

void ExpectTexts(const Case* begin, const Case* end) {
  for (const std::string separator : testing::kDecimalSeparators) {
    for (const Case* c = begin; c != end; ++c) {
      EXPECT_EQ(FormatValueText(c->value, separator),
                testing::WithSeparator(c->text, separator, ','))
          << "value " << static_cast<double>(c->value) << ", separator "
          << separator;
    }
  }
}

// The texts must not follow the process's locale, whose decimal point
// may differ from the separator given and take more than one byte (ps_AF
// writes U+066B, two bytes in UTF-8).
class FormatValueTextTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (locale_.active()) return;
#ifdef TORVALIN_TEST_LOCALES
    FAIL() << "the build's locale " << GetParam() << " is missing";
#else
    GTEST_SKIP() << "no locale " << GetParam();
#endif
  }

 private:
  testing::ScopedLocale locale_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(UnderProcessLocale, FormatValueTextTest,
                         ::testing::Values("C", "de_DE.UTF-8", "ps_AF.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST_P(FormatValueTextTest, TheDocumentedExamples) {
  const Case cases[] = {
      {0.0L, "0,00"},
      {2.5L, "2,50"},
      {-3.14159L, "-3,14"},
      {0.125L, "0,13"},
      {-0.125L, "-0,13"},
      {-0.004L, "0,00"},
      {99.995L, "100,00"},
      {1234.5678L, "1234,57"},
      {1234567.891L, "1234567,90"},
      {12345678.9L, "12345679,00"},
      {99999999.994L, "1E08"},
      {123456789.12L, "1,2345679E08"},
      {-250000000.0L, "-2,5E08"},
  };
  ExpectTexts(std::begin(cases), std::end(cases));
}

TEST_P(FormatValueTextTest, RoundingAndCarries) {
  const Case cases[] = {
      // Decided on 18 digits, not on the binary value, which is not exact.
      {1.005L, "1,01"},
      {2.675L, "2,68"},
      {0.005L, "0,01"},
      {-0.005L, "-0,01"},
      {0.0049L, "0,00"},
      {-0.0L, "0,00"},
      {1e-30L, "0,00"},
      {-1e-30L, "0,00"},
      {0.1L, "0,10"},
      {999999.995L, "1000000,00"},  // 6 digits round to 2 decimals
      {999999.994L, "999999,99"},
      {1234567.85L, "1234567,90"},  // 7 digits: one decimal
      {9999999.95L, "10000000,00"},
      {-9999999.949L, "-9999999,90"},
      {12345678.5L, "12345679,00"},  // 8 digits: whole number
      {99999999.5L, "1E08"},
      {99999999.49L, "99999999,00"},
      {100000000.0L, "1E08"},
      {123456785.0L, "1,2345679E08"},  // half away from zero
      {-123456785.0L, "-1,2345679E08"},
      {120000000.0L, "1,2E08"},
      {999999995.0L, "1E09"},
      {1e100L, "1E100"},
      {-1e20L, "-1E20"},
  };
  ExpectTexts(std::begin(cases), std::end(cases));
#if LDBL_MAX_10_EXP >= 4000
  // Where long double reaches beyond double (not on 32-bit arm).
  const Case beyond_double[] = {{1e4000L, "1E4000"}};
  ExpectTexts(std::begin(beyond_double), std::end(beyond_double));
#endif
}

// What to_chars makes of |magnitude|: its scientific form with the digits
// a value text takes (18, or 15 where long double is a double).
std::string ToCharsDigits(long double magnitude) {
  constexpr int kDecimals =
      std::min(18, std::numeric_limits<long double>::digits10) - 1;
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof(buffer), magnitude,
                                     std::chars_format::scientific, kDecimals);
  return std::string(buffer, written.ptr);
}

std::string DigitsText(long double magnitude) {
  std::string digits;
  int exponent = 0;
  SignificantDigits(magnitude, digits, exponent);
  char sign = exponent < 0 ? '-' : '+';
  const int size = exponent < 0 ? -exponent : exponent;
  return digits.substr(0, 1) + "." + digits.substr(1) + "e" + sign +
         (size < 10 ? "0" : "") + std::to_string(size);
}

// The digits worked out by integer arithmetic are those of to_chars for
// every magnitude: the edges of the range they are worked out for, ties at
// the eighteenth digit (to the even one, with a carry into a new digit),
// random values of every size and random meter readings.
TEST(SignificantDigitsTest, SameAsToChars) {
  const long double cases[] = {
      0.0L,
      1.0L,
      0.01L,
      0.015625L,
      0.02L,
      0.125L,
      99999.999L,
      12345.678L,
      123456789012345678.5L,
      123456789012345677.5L,
      999999999999999999.5L,
      99999999999999999.75L,
      1e17L,
      1e18L - 1,
      1e18L,
      9223372036854775808.0L,
      std::numeric_limits<long double>::max(),
      std::numeric_limits<long double>::min(),
      std::numeric_limits<long double>::denorm_min(),
  };
  for (const long double magnitude : cases) {
    EXPECT_EQ(DigitsText(magnitude), ToCharsDigits(magnitude))
        << static_cast<double>(magnitude);
  }

  std::mt19937_64 random(20261217);
  std::uniform_int_distribution<int> binary_exponent(-20, 70);
  std::uniform_int_distribution<int> digit_count(1, 19);
  int differences = 0;
  for (int i = 0; i < 100'000 && differences < 10; ++i) {
    const std::uint64_t mantissa = random() | (std::uint64_t{1} << 63);
    const long double magnitude = std::ldexp(static_cast<long double>(mantissa),
                                             binary_exponent(random) - 64);
    // A reading as the device writes it, as strtold makes it a number.
    std::string reading = std::to_string(random() % 1'000'000'000);
    const size_t point = static_cast<size_t>(digit_count(random)) % 10;
    if (point < reading.size()) {
      reading = reading.substr(0, point) + "." + reading.substr(point);
    }
    const long double parsed = std::strtold(reading.c_str(), nullptr);
    for (const long double value : {magnitude, parsed}) {
      const std::string got = DigitsText(value);
      const std::string expected = ToCharsDigits(value);
      if (got != expected) {
        ++differences;
        ADD_FAILURE() << got << " instead of " << expected;
      }
    }
  }
}

TEST(FormatValueTextTest, NotANumberAndInfinity) {
  EXPECT_EQ(FormatValueText(std::numeric_limits<long double>::quiet_NaN(), ","),
            "NAN");
  EXPECT_EQ(FormatValueText(std::numeric_limits<long double>::infinity(), ","),
            "INF");
  EXPECT_EQ(FormatValueText(-std::numeric_limits<long double>::infinity(), ","),
            "-INF");
}

}  // namespace
}  // namespace torvalin
