#include "text/markup_escape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/utf8_reference.h"

namespace torvalin {
namespace {

using namespace std::string_literals;

const std::string kFffd = "\xEF\xBF\xBD";

using testing::CodePoints;

struct Case {
  const char* name;
  // A std::string, not a C string, because the row with a NUL needs bytes after it; that row's s
  // suffix keeps the literal's full length.
  std::string bytes;
  std::string xml;   // XmlEscape
  std::string html;  // HtmlEscape
  std::string json;  // JsonString, without its quotes
};

// The number of U+FFFD matters, not just their presence. E0 80 AF gives three, because 80 can't
// follow E0 and so each byte stands alone, while F0 9F 98 at the end gives one, being the start of
// a valid character. Some literals are split after a hex escape, which would otherwise take in a
// following letter such as b as another hex digit.
std::vector<Case> Cases() {
  const std::string f = kFffd;
  return {
      {"plain ASCII", "Values 2024.csv", "Values 2024.csv", "Values 2024.csv",
       "Values 2024.csv"},
      {"markup characters", "a&b<c>\"d\"'e'",
       "a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;",
       "a&amp;b&lt;c&gt;&quot;d&quot;&#39;e&#39;", "a&b<c>\\\"d\\\"'e'"},
      {"a backslash", "C:\\Gas", "C:\\Gas", "C:\\Gas", "C:\\\\Gas"},
      {"valid characters of 2, 3 and 4 bytes",
       "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"the highest code point", "\xF4\x8F\xBF\xBD", "\xF4\x8F\xBF\xBD",
       "\xF4\x8F\xBF\xBD", "\xF4\x8F\xBF\xBD"},
      {"Windows-1252 bytes", "M\xE4rz \x80.csv", "M" + f + "rz " + f + ".csv",
       "M" + f + "rz " + f + ".csv", "M" + f + "rz " + f + ".csv"},
      {"bytes that never occur", "\xFE\xFF", f + f, f + f, f + f},
      {"a lone continuation byte", "a\x80z", "a" + f + "z", "a" + f + "z",
       "a" + f + "z"},
      {"an overlong '/'", "\xC0\xAF", f + f, f + f, f + f},
      {"an overlong form of three bytes", "\xE0\x80\xAF", f + f + f, f + f + f,
       f + f + f},
      {"an encoded surrogate", "\xED\xA0\x80", f + f + f, f + f + f, f + f + f},
      {"a surrogate pair encoded as two characters", "\xED\xA0\xBD\xED\xB8\x80",
       f + f + f + f + f + f, f + f + f + f + f + f, f + f + f + f + f + f},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", f + f + f + f, f + f + f + f,
       f + f + f + f},
      {"a five-byte form", "\xF8\x88\x80\x80\x80", f + f + f + f + f,
       f + f + f + f + f, f + f + f + f + f},
      // A start of a valid sequence cut short is one maximal subpart.
      {"a character cut short by the end", "ab\xF0\x9F\x98", "ab" + f, "ab" + f,
       "ab" + f},
      {"a character cut short by another", "\xE2\x82\xE2\x82\xAC",
       f + "\xE2\x82\xAC", f + "\xE2\x82\xAC", f + "\xE2\x82\xAC"},
      {"a character cut short by a quote", "\xC3\"", f + "&quot;", f + "&quot;",
       f + "\\\""},
      {"U+FFFE and U+FFFF",
       "a\xEF\xBF\xBE"
       "b\xEF\xBF\xBF",
       "ab", "ab",
       "a\xEF\xBF\xBE"
       "b\xEF\xBF\xBF"},
      {"C0 controls",
       "a\x01"
       "b\x1F"
       "c\x0C",
       "abc", "abc", "a\\u0001b\\u001fc\\u000c"},
      {"a NUL", "a\0b"s, "ab", "ab", "a\\u0000b"},
      {"tab, LF and CR", "a\tb\nc\rd", "a\tb\nc\rd", "a\tb\nc\rd",
       "a\\u0009b\\u000ac\\u000dd"},
      {"DEL and a C1 control",
       "a\x7F"
       "b\xC2\x85",
       "a\x7F"
       "b\xC2\x85",
       "ab",
       "a\x7F"
       "b\xC2\x85"},
      {"other noncharacters", "\xEF\xB7\x90\xF0\x9F\xBF\xBE",
       "\xEF\xB7\x90\xF0\x9F\xBF\xBE", "", "\xEF\xB7\x90\xF0\x9F\xBF\xBE"},
      {"U+FFFD itself", kFffd, kFffd, kFffd, kFffd},
  };
}

TEST(MarkupEscapeTest, EscapesAndMendsEachFormatsText) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(XmlEscape(c.bytes), c.xml) << c.name;
    EXPECT_EQ(HtmlEscape(c.bytes), c.html) << c.name;
    EXPECT_EQ(JsonString(c.bytes), "\"" + c.json + "\"") << c.name;
  }
}

// Every text of up to three bytes, beginning with each byte value, and
// some longer texts from those: what each escape gives is valid UTF-8
// with no character its format forbids.
TEST(MarkupEscapeTest, AnyBytesGiveValidUtf8WithoutForbiddenCharacters) {
  auto check = [](const std::string& bytes) {
    const auto xml = CodePoints(XmlEscape(bytes));
    const auto html = CodePoints(HtmlEscape(bytes));
    const auto json = CodePoints(JsonString(bytes));
    if (!xml || !html || !json) return false;
    for (char32_t c : *xml) {
      // An ampersand is not looked for, since the escapes themselves begin with one, as in &amp;.
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE ||
          c == 0xFFFF || c == '<' || c == '"' || c == '\'') {
        return false;
      }
    }
    for (char32_t c : *html) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      // The mask drops the lowest bit and all above the lower 16, so the last two code points of
      // every plane match: both U+1FFFE and U+1FFFF give FFFE, while U+1FFFD gives FFFC.
      if ((c >= 0x7F && c <= 0x9F) || (c & 0xFFFE) == 0xFFFE) return false;
      if (c >= 0xFDD0 && c <= 0xFDEF) return false;
    }
    for (char32_t c : *json) {
      if (c < 0x20) return false;
    }
    return true;
  };
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      // The braces make a string of exactly two bytes, even where one of them is zero.
      std::string bytes = {static_cast<char>(first), static_cast<char>(second)};
      ASSERT_TRUE(check(bytes)) << std::hex << first << " " << second;
      // E0 to F4 covers the lead bytes of three- and four-byte characters; after other first
      // bytes, a third can't belong to the same character.
      if (first < 0xE0 || first > 0xF4) continue;
      // Continuation bytes run from 80 to BF, so this takes them all and one value beyond each
      // end.
      for (unsigned third = 0x7F; third <= 0xC0; ++third) {
        bytes += static_cast<char>(third);
        ASSERT_TRUE(check(bytes))
            << std::hex << first << " " << second << " " << third;
        // One more continuation byte can complete a character begun by F0 to F4; after a finished
        // three-byte character it is a stray.
        bytes += "\xBF";
        ASSERT_TRUE(check(bytes))
            << std::hex << first << " " << second << " " << third;
        // Back to the first two bytes, so the next third byte doesn't pile up on this one.
        bytes.resize(2);
      }
    }
  }
}

}  // namespace
}  // namespace torvalin
