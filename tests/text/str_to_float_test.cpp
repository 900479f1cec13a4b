#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <optional>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "support/decimal_separators.h"
#include "support/scoped_locale.h"
#include "text/str_to_float.h"

namespace torvalin {
namespace {

using testing::WithSeparator;

// The cases are written with "#" standing for the decimal separator, so
// one table serves every separator.
class StrToFloatTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::string Text(std::string_view text) const {
    return WithSeparator(text, GetParam());
  }
};

struct FloatCase {
  const char* text;
  long double value;
};

// Near the top of long double's range; of double's where the two are one
// (32-bit arm).
#if LDBL_MAX_10_EXP >= 4932
constexpr FloatCase kNearTheTop = {"1#1e4932", 1.1e4932L};
#else
constexpr FloatCase kNearTheTop = {"1#7e308", 1.7e308L};
#endif

TEST_P(StrToFloatTest, ConvertsTheGrammarsTexts) {
  const FloatCase cases[] = {
      {"12#5", 12.5L},
      {"12", 12},
      {"-3#5", -3.5L},
      {"+3#5", 3.5L},
      {"1#5E3", 1500},
      {"#5", 0.5L},
      {"5#", 5},
      {"#", 0},
      {"  12#5  ", 12.5L},
      {" -#25", -0.25L},
      {"1e-2", 0.01L},
      {"1E+2", 100},
      {"1E", 1},
      {"1e+", 1},
      {"#E5", 0},
      {"007#50", 7.5L},
      {"1e0004", 1e4L},
      {"-0", 0},
      {"0#1", 0.1L},
      kNearTheTop,
      {"123456789012345678901234567890", 123456789012345678901234567890.0L},
  };
  for (const FloatCase& c : cases) {
    const std::string text = Text(c.text);
    EXPECT_EQ(StrToFloat(text, GetParam()), c.value) << '"' << text << '"';
  }
}

TEST_P(StrToFloatTest, RefusesOtherTextsWithTheTextAsGiven) {
  const char* const cases[] = {
      "1,234#5", "",         " ",     "\t12#5", "12#5\t", "12#5#1",
      "E5",      "+",        "-",     "- 1",    "+-1",    "1 2",
      "12#5 E3", "1x",       "0x1A",  "inf",    "nan",    "1e5000",
      "-1e5000", "1#2e4932", "1e5e5", "1e+-5",  "$1E",
  };
  for (const char* text_case : cases) {
    const std::string text = Text(text_case);
    try {
      StrToFloat(text, GetParam());
      ADD_FAILURE() << '"' << text << "\" converted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "'" + text + "' is not a valid floating point value");
    }
  }
}

// A value too small for long double is as near to 0 as it can be written.
TEST_P(StrToFloatTest, TakesTinyValuesAsTheNearestOne) {
  EXPECT_EQ(StrToFloat(Text("1e-5000"), GetParam()), 0);
#if LDBL_MIN_10_EXP <= -4931
  const long double tiny = StrToFloat(Text("4e-4950"), GetParam());
  EXPECT_LT(tiny, 1e-4940L);
#else  // long double is double (32-bit arm)
  const long double tiny = StrToFloat(Text("4e-320"), GetParam());
  EXPECT_LT(tiny, 1e-310L);
#endif
  EXPECT_GT(tiny, 0);
}

INSTANTIATE_TEST_SUITE_P(Separators, StrToFloatTest,
                         ::testing::ValuesIn(testing::kDecimalSeparators),
                         testing::SeparatorName);

TEST(StrToFloatSeparatorTest, TakesOnlyTheSeparatorGiven) {
  EXPECT_THROW(StrToFloat("12.5", ","), EConvertError);
  EXPECT_THROW(StrToFloat("12,5", "."), EConvertError);
  EXPECT_EQ(StrToFloat("12.5", ""), 12.5L);  // no separator: the point
}

// The conversion takes the separator it is given, not the C locale's.
TEST(StrToFloatSeparatorTest, DoesNotDependOnTheCLocale) {
  std::optional<testing::ScopedLocale> comma;
  for (const char* name :
       {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252"}) {
    comma.emplace(name, LC_NUMERIC);
    if (comma->active() && std::string(std::localeconv()->decimal_point) == ",")
      break;
    comma.reset();
  }
  if (!comma) GTEST_SKIP() << "no comma locale installed";
  EXPECT_EQ(StrToFloat("12.5", "."), 12.5L);
  EXPECT_EQ(StrToFloat("12,5", ","), 12.5L);
  EXPECT_EQ(StrToFloat("1.5e3", "."), 1500);
}

}  // namespace
}  // namespace torvalin
