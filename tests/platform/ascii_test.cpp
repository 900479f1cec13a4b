#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace torvalin {
namespace {

TEST(AsciiTest, LowerChangesOnlyAsciiCapitals) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char expected =
        byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : c;
    EXPECT_EQ(AsciiLower(c), expected) << byte;
  }
  EXPECT_EQ(AsciiLowerCopy("Value: 12,5 \xC3\x84Z@[`{"),
            "value: 12,5 \xC3\x84z@[`{");
}

TEST(AsciiTest, EqualsIgnoringAsciiCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"MAIN", "main", true},
      {"CountLogfiles", "COUNTLOGFILES", true},
      {"URL", "URLs", false},
      {"URL", "UR", false},
      {"URL", "URM", false},
      {"@", "`", false},                // one apart from 'A' and 'a' each
      {"[", "{", false},                // 0x20 apart, yet no letters
      {"\xC3\x84", "\xC3\xA4", false},  // Ä and ä: no ASCII letters
      {"\xC4", "\xE4", false},          // the same in Latin-1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal)
        << c.a << " / " << c.b;
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal)
        << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace torvalin
