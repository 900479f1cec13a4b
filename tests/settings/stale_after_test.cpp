/*
 * Checks that ParseStaleAfter takes only plain digits worth 1 to 999999999: 007 is 7, while zero,
 * signs, blanks, fractions, ten digits and bytes outside ASCII give no value.
 */
#include "settings/stale_after.h"

#include <gtest/gtest.h>

#include <utility>

namespace torvalin {
namespace {

TEST(StaleAfterTest, IsAWholeNumberOfDaysFromOne) {
  const std::pair<const char*, long long> good[] = {
      {"1", 1}, {"30", 30}, {"007", 7}, {"999999999", 999999999}};
  for (const auto& [text, days] : good) {
    EXPECT_EQ(ParseStaleAfter(text), days) << text;
  }
  for (const char* bad : {"", "0", "-1", "+3", " 3", "3 ", "1.5", "3d", "abc",
                          "1000000000", "\xD9\xA3"}) {
    EXPECT_FALSE(ParseStaleAfter(bad)) << bad;
  }
}

}  // namespace
}  // namespace torvalin
