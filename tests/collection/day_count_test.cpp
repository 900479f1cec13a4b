/*
 * Pins down which texts StrToInt turns into a 32-bit integer and which it refuses with
 * EConvertError. One table pairs texts with their values; the other lists texts that have to
 * throw, with a message quoting them unchanged.
 */
#include "collection/day_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/errors.h"

namespace torvalin {
namespace {

struct IntegerCase {
  const char* text;
  std::int32_t value;
};

TEST(StrToIntTest, ConvertsDecimalAndHexForms) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // Hex digits give the bit pattern, so $FFFFFFFF is -1 and a minus sign before it yields 1;
  // decimal text has to lie within the range itself.
  const IntegerCase cases[] = {
      {"30", 30},
      {" 30", 30},
      {"   -5", -5},
      {"+30", 30},
      {"-0", 0},
      {"00030", 30},
      {"$1E", 30},
      {"$1e", 30},
      {"x1E", 30},
      {"X1E", 30},
      {"0x1E", 30},
      {"0X1E", 30},
      {"-$1E", -30},
      {"+0x1E", 30},
      {" -x1E", -30},
      {"$FFFFFFFF", -1},
      {"$7FFFFFFF", kMax},
      {"$80000000", kMin},
      {"-$FFFFFFFF", 1},
      {"$00000001", 1},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"0", 0},
      {"0x0", 0},
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(StrToIntTest, RefusesEverythingElseWithTheTextAsGiven) {
  // Hex takes at most eight digits, leading zeros counted: $000000001 has nine and is refused,
  // though $00000001 converts to 1.
  const char* const cases[] = {
      "2147483648",
      "-2147483649",
      "99999999999999999999",
      "30 ",
      "",
      " ",
      "30 days",
      "+",
      "-",
      "$",
      "0x",
      "x",
      "$123456789",
      "$000000001",
      "\t30",
      "- 30",
      "+-30",
      "$1G",
      "1E3",
      "3 0",
      "0x-1",
      "$ 1E",
      "30\n",
      "1.0",
      "\xEF\xBC\x91",  // a full-width digit one
  };
  for (const char* text : cases) {
    try {
      StrToInt(text);
      ADD_FAILURE() << '"' << text << "\" converted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(),
                "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace torvalin
