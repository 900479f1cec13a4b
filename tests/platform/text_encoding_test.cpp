/*
 * Checks the conversions between bytes, code points, UTF-8, Windows-1252 and UTF-16 lengths with
 * tables of cases. The same edges return in several tables: the steps in encoded length, the
 * surrogates, U+10FFFF and sequences cut short. Two tests add a sweep over byte values.
 * Utf8CharacterLength also checks the output of other functions, so an error in it can show up in
 * several tests at once.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/utf8_reference.h"

namespace torvalin {
namespace {

using namespace std::string_literals;

using testing::DecodedCharacterLength;

// An ill-formed start gives the length of its maximal subpart: the bytes
// that could still have begun a character.
TEST(TextEncodingTest, DecodeUtf8CharacterGivesCodePointsAndMaximalSubparts) {
  struct Case {
    const char* name;
    std::string bytes;
    char32_t code_point;
    std::size_t length;
    bool valid;
  };
  // In an invalid case the code point is U+FFFD and the length covers the rejected bytes. E2 82
  // before an A gives 2, because both bytes could begin a three-byte character; ED A0 gives 1,
  // because A0 cannot follow ED. That A stands in a literal of its own, as it would otherwise be
  // read as a further digit of the hex escape.
  const Case cases[] = {
      {"ASCII", "Ab", U'A', 1, true},
      {"two bytes", "\xC3\xBCx", U'\u00FC', 2, true},
      {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3, true},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"U+FFFE is a character", "\xEF\xBF\xBE", 0xFFFE, 3, true},
      {"lead FF", "\xFF\x80", 0xFFFD, 1, false},
      {"overlong NUL", "\xC0\x80", 0xFFFD, 1, false},
      {"continuation byte alone", "\x80\x80", 0xFFFD, 1, false},
      {"surrogate: ED takes no A0", "\xED\xA0\x80", 0xFFFD, 1, false},
      {"overlong: E0 takes no 80", "\xE0\x80\x80", 0xFFFD, 1, false},
      {"above U+10FFFF: F4 takes no 90", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
      {"cut short after two of three",
       "\xE2\x82"
       "A",
       0xFFFD, 2, false},
      {"cut short after three of four", "\xF0\x9F\x98", 0xFFFD, 3, false},
      {"cut short by a lead", "\xF0\x9F\xC3\xBC", 0xFFFD, 2, false},
  };
  for (const Case& c : cases) {
    const Utf8Character character = DecodeUtf8Character(c.bytes);
    EXPECT_EQ(character.code_point, c.code_point) << c.name;
    EXPECT_EQ(character.length, c.length) << c.name;
    EXPECT_EQ(character.valid, c.valid) << c.name;
  }
}

TEST(TextEncodingTest, Utf8CharacterLength) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t length;
  };
  // A length of 0 means that no whole valid character stands at the start, be the input empty,
  // malformed or cut short. NUL is a character of length 1 and needs the s suffix: made from a
  // plain literal, the string would be empty.
  const Case cases[] = {
      {"empty", "", 0},
      {"ASCII", "A", 1},
      {"NUL", "\0"s, 1},
      {"two bytes, more after", "\xC3\xBCx", 2},
      {"three bytes", "\xE2\x82\xAC", 3},
      {"four bytes", "\xF0\x9F\x98\x80", 4},
      {"smallest of two bytes", "\xC2\x80", 2},
      {"overlong two bytes", "\xC1\xBF", 0},
      {"overlong NUL", "\xC0\x80", 0},
      {"smallest of three bytes", "\xE0\xA0\x80", 3},
      {"overlong three bytes", "\xE0\x9F\xBF", 0},
      {"last before the surrogates", "\xED\x9F\xBF", 3},
      {"first surrogate", "\xED\xA0\x80", 0},
      {"last surrogate", "\xED\xBF\xBF", 0},
      {"first after the surrogates", "\xEE\x80\x80", 3},
      {"smallest of four bytes", "\xF0\x90\x80\x80", 4},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"lead F5", "\xF5\x80\x80\x80", 0},
      {"lead FF", "\xFF", 0},
      {"continuation byte alone", "\x80", 0},
      {"truncated three bytes", "\xE2\x82", 0},
      {"truncated four bytes", "\xF0\x9F\x98", 0},
      {"ASCII in place of a continuation",
       "\xE2\x82"
       "A",
       0},
      {"lead in place of a continuation", "\xC3\xC3\xBC", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8CharacterLength(c.bytes), c.length) << c.name;
  }

  // Every lead and second byte, with third and fourth bytes at the edges
  // of the continuation range and beyond, against the rule as decoded.
  for (int lead = 0; lead < 256; ++lead) {
    for (int second = 0; second < 256; ++second) {
      for (const int third : {0x7F, 0x80, 0xBF, 0xC0}) {
        for (const int fourth : {0x41, 0x80, 0xBF}) {
          const std::string bytes{
              static_cast<char>(lead), static_cast<char>(second),
              static_cast<char>(third), static_cast<char>(fourth)};
          // The shorter starts are tried too, so truncation is covered for every lead: 65536
          // pairs, 12 endings and 4 sizes make 3145728 comparisons.
          for (std::size_t size = 1; size <= bytes.size(); ++size) {
            const std::string start = bytes.substr(0, size);
            ASSERT_EQ(Utf8CharacterLength(start), DecodedCharacterLength(start))
                << std::hex << lead << " " << second << " " << third << " "
                << fourth << " size " << size;
          }
        }
      }
    }
  }
}

TEST(TextEncodingTest, Windows1252CodePoint) {
  struct Case {
    // An int, since an unsigned char would be streamed as a character and not as a hex number.
    int byte;
    char32_t code_point;
  };
  // Only 80 to 9F differ from Latin-1: 80 is the euro sign, U+20AC. The five bytes without a
  // character of their own, 81, 8D, 8F, 90 and 9D, keep their value as the code point.
  const Case cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC},
      {0x81, 0x0081}, {0x82, 0x201A}, {0x8A, 0x0160}, {0x8D, 0x008D},
      {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C}, {0x99, 0x2122},
      {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xFC, 0x00FC},
      {0xFF, 0x00FF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Windows1252CodePoint(static_cast<unsigned char>(c.byte)),
              c.code_point)
        << std::hex << c.byte;
  }
}

TEST(TextEncodingTest, AppendUtf8) {
  struct Case {
    char32_t code_point;
    std::string utf8;
  };
  // Both sides of each step in length are here: 7F and 80, 7FF and 800, FFFF and 10000.
  const Case cases[] = {
      {0x00, "\0"s},
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xFC, "\xC3\xBC"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    // The x must still be there afterwards: the function appends and does not overwrite.
    std::string out = "x";
    AppendUtf8(c.code_point, out);
    EXPECT_EQ(out, "x" + c.utf8)
        << std::hex << static_cast<unsigned>(c.code_point);
    EXPECT_EQ(Utf8CharacterLength(c.utf8), c.utf8.size())
        << static_cast<unsigned>(c.code_point);
  }
}

TEST(TextEncodingTest, DecodeUtf8OrWindows1252) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // A byte that begins no valid character is taken alone as Windows-1252, and decoding goes on at
  // the next byte. In E2 C3 BC only E2 falls back, to U+00E2, and C3 BC is kept; in E2 82 at the
  // end both fall back, to U+00E2 and U+201A.
  const Case cases[] = {
      {"empty", "", ""},
      {"ASCII with NUL", "a\0b"s, "a\0b"s},
      {"valid UTF-8 kept", "Gr\xC3\xBCn \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Gr\xC3\xBCn \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"Latin-1 byte", "Gr\xFCn", "Gr\xC3\xBCn"},
      {"euro sign", "5 \x80", "5 \xE2\x82\xAC"},
      {"undefined byte keeps its code", "\x81\x9D", "\xC2\x81\xC2\x9D"},
      {"valid and invalid mixed", "\xC3\xBC\xFC", "\xC3\xBC\xC3\xBC"},
      {"truncated at the end", "a\xE2\x82", "a\xC3\xA2\xE2\x80\x9A"},
      {"overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"above U+10FFFF", "\xF4\x90\x80\x80",
       "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
      {"a lead cut short by a valid character", "\xE2\xC3\xBC",
       "\xC3\xA2\xC3\xBC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8OrWindows1252(c.bytes), c.text) << c.name;
    std::string out = "x";
    AppendUtf8OrWindows1252(c.bytes, out);
    EXPECT_EQ(out, "x" + c.text) << c.name;
  }

  // Each byte alone decodes to one valid character, which decodes to
  // itself.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text =
        DecodeUtf8OrWindows1252(std::string(1, static_cast<char>(byte)));
    EXPECT_EQ(Utf8CharacterLength(text), text.size()) << std::hex << byte;
    // Decoding a second time must change nothing: FC becomes C3 BC, which is valid UTF-8 and kept.
    EXPECT_EQ(DecodeUtf8OrWindows1252(text), text) << std::hex << byte;
  }
}

TEST(TextEncodingTest, Utf16Units) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // a surrogate pair in UTF-16
  const std::string euro = "\xE2\x82\xAC";
  const std::string u_umlaut = "\xC3\xBC";
  struct Case {
    const char* name;
    std::string utf8;
    std::size_t units;
    std::size_t max_units;
    std::size_t prefix_bytes;  // of the start within |max_units|
  };
  // A character of up to three bytes counts one unit, one of four bytes two. The prefix does not
  // split a pair: "a" and the emoji within 2 units give 1 byte, as the pair would need units 2 and
  // 3. Lone continuation bytes count 0 units, so they fit even a limit of 0.
  const Case cases[] = {
      {"empty", "", 0, 0, 0},
      {"ASCII, all fit", "abc", 3, 3, 3},
      {"ASCII cut", "abc", 3, 2, 2},
      {"none fit", "abc", 3, 0, 0},
      {"two bytes a unit", u_umlaut + u_umlaut, 2, 1, 2},
      {"three bytes a unit", "a" + euro + "b", 3, 2, 4},
      {"pair fits", "a" + emoji + "b", 4, 3, 5},
      {"pair would be split", "a" + emoji, 3, 2, 1},
      {"more room than text", emoji, 2, 10, 4},
      {"continuation bytes count for none", "\x80\x80", 0, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16UnitCount(c.utf8), c.units) << c.name;
    EXPECT_EQ(Utf8PrefixWithinUtf16Units(c.utf8, c.max_units), c.prefix_bytes)
        << c.name;
    // A limit equal to the full count must take in the whole text.
    EXPECT_EQ(Utf8PrefixWithinUtf16Units(c.utf8, c.units), c.utf8.size())
        << c.name;
  }
}

}  // namespace
}  // namespace torvalin
