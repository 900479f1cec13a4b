/*
 * Runs tables of INI texts, held in strings, through the functions behind the settings: looking a
 * key up, setting one, listing the names and cutting a text to a length. No test here opens a
 * file; a case hands in the whole content and compares the whole result. The write table passes
 * its result on to the lookup, so the two functions must agree on which line belongs to a key. The
 * listing is held to the lookup's rules for blanks, comments, line ends, the byte-order mark and
 * Windows-1252 bytes.
 */
#include "settings/ini_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace torvalin {
namespace {

// |expected| keeps two outcomes apart: std::nullopt for a key that is not found, and "" for a key
// that is there with nothing after its "=".
struct ReadCase {
  const char* name;
  std::string content;
  std::string section;
  std::string key;
  std::optional<std::string> expected;
};

TEST(FindIniValue, FindsTheKeyAsTheProfileFunctionsDo) {
  // The search ends with the first section of a matching name: with Log in one [MAIN] and URL in a
  // second, URL is not found. Bytes that are not valid UTF-8 are read as Windows-1252. In the cut
  // sequence, \xE2\x82 lacks the third byte of a euro sign, so \xE2 becomes C3 A2 and \x82 becomes
  // E2 80 9A.
  const ReadCase cases[] = {
      {"plain", "[MAIN]\r\nURL=http://x/\r\n", "MAIN", "URL", "http://x/"},
      {"empty value", "[MAIN]\nURL=\nLog=l\n", "MAIN", "URL", ""},
      {"names in other case", "[main]\nurl=a\n", "MAIN", "URL", "a"},
      {"asked in other case", "[MAIN]\nUrl=a\n", "main", "uRL", "a"},
      {"blanks trimmed", "  [ MAIN ]  \n \t URL  =  a b \t \n", "MAIN", "URL",
       "a b"},
      {"asked with blanks", "[MAIN]\nURL=a\n", " MAIN ", " URL ", "a"},
      {"double quotes dropped", "[MAIN]\nURL=\"q\"\n", "MAIN", "URL", "q"},
      {"single quotes dropped", "[MAIN]\nURL=' q '\n", "MAIN", "URL", " q "},
      {"unmatched quotes kept", "[MAIN]\nURL='q\"\n", "MAIN", "URL", "'q\""},
      {"value holding =", "[MAIN]\nURL=a=b\n", "MAIN", "URL", "a=b"},
      {"first of two keys", "[MAIN]\nURL=a\nURL=b\n", "MAIN", "URL", "a"},
      {"last line without line end", "[MAIN]\nURL=last", "MAIN", "URL", "last"},
      {"lone CR line ends", "[MAIN]\rURL=cr\rLog=l\r", "MAIN", "Log", "l"},
      {"byte-order mark", "\xEF\xBB\xBF[MAIN]\nURL=bom\n", "MAIN", "URL",
       "bom"},
      {"text after the bracket", "[MAIN] ; note\nURL=a\n", "MAIN", "URL", "a"},
      {"UTF-8 kept", "[MAIN]\nLog=Gr\xC3\xBCn\n", "MAIN", "Log", "Gr\xC3\xBCn"},
      {"stray byte as Windows-1252", "[MAIN]\nLog=Gr\xFCn \x80\n", "MAIN",
       "Log", "Gr\xC3\xBCn \xE2\x82\xAC"},
      {"cut UTF-8 sequence as Windows-1252", "[MAIN]\nLog=\xE2\x82\n", "MAIN",
       "Log", "\xC3\xA2\xE2\x80\x9A"},
      {"no file content", "", "MAIN", "URL", std::nullopt},
      {"missing key", "[MAIN]\nCountLogfiles=7\n", "MAIN", "URL", std::nullopt},
      {"missing section", "[Other]\nURL=a\n", "MAIN", "URL", std::nullopt},
      {"key in another section", "[Other]\nURL=a\n[MAIN]\nLog=b\n", "MAIN",
       "URL", std::nullopt},
      {"key before any section", "URL=a\n[MAIN]\n", "MAIN", "URL",
       std::nullopt},
      {"only the first matching section", "[MAIN]\nLog=b\n[MAIN]\nURL=a\n",
       "MAIN", "URL", std::nullopt},
      {"comment line", "[MAIN]\n;URL=a\n  ; URL=b\n", "MAIN", "URL",
       std::nullopt},
      {"line without =", "[MAIN]\nURL\n", "MAIN", "URL", std::nullopt},
      {"prefix of a name", "[MAINX]\nURLX=a\n[MAIN]\nURLX=b\n", "MAIN", "URL",
       std::nullopt},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(FindIniValue(c.content, c.section, c.key), c.expected) << c.name;
  }
}

// The section is no field here, as the loop below passes "MAIN" for all rows.
struct WriteCase {
  const char* name;
  std::string content;
  std::string key;
  std::string value;
  std::string expected;
};

TEST(WithIniValue, ChangesOnlyTheKeysLine) {
  // A replaced line keeps its own line end and all that stands before the "=", while the blanks
  // after it go: "  url = old  " becomes "  url =new". An added line takes the line end of the
  // content's first line, so "[MAIN]\nURL=u\r\n" gains "Log=l\n"; empty content gets CR LF. A last
  // line without an end is given one first, or the new key would run on in the same line.
  const WriteCase cases[] = {
      {"new file", "", "URL", "u", "[MAIN]\r\nURL=u\r\n"},
      {"replaced in place", "[MAIN]\nURL=old\nLog=l\n", "URL", "new",
       "[MAIN]\nURL=new\nLog=l\n"},
      {"replaced keeping the name's spelling and its line end",
       "[main]\r\n  url = old  \r\n[X]\n", "URL", "new",
       "[main]\r\n  url =new\r\n[X]\n"},
      {"replaced by the empty value", "[MAIN]\nURL=u\n", "URL", "",
       "[MAIN]\nURL=\n"},
      {"replaced on a last line without line end", "[MAIN]\nURL=u", "URL", "v",
       "[MAIN]\nURL=v"},
      {"first key of the first matching section",
       "[MAIN]\nURL=a\nURL=b\n[MAIN]\nURL=c\n", "URL", "x",
       "[MAIN]\nURL=x\nURL=b\n[MAIN]\nURL=c\n"},
      {"added after the last key, before comments and blank lines",
       "[MAIN]\nURL=u\n; note\n\n[Other]\nx=1\n", "Log", "l",
       "[MAIN]\nURL=u\nLog=l\n; note\n\n[Other]\nx=1\n"},
      {"added after the header of an empty section", "[MAIN]\n;URL=a\n\n[X]\n",
       "URL", "u", "[MAIN]\nURL=u\n;URL=a\n\n[X]\n"},
      {"added to the first of two matching sections",
       "[MAIN]\nLog=l\n[main]\nURL=c\n", "URL", "x",
       "[MAIN]\nLog=l\nURL=x\n[main]\nURL=c\n"},
      {"added after a last line without line end", "[MAIN]\r\nURL=u", "Log",
       "l", "[MAIN]\r\nURL=u\r\nLog=l\r\n"},
      {"section added at the end", "; top\n[Other]\nx=1\n\n", "Log", "l",
       "; top\n[Other]\nx=1\n\n[MAIN]\nLog=l\n"},
      {"section added after a last line without line end", "[Other]\nx=1",
       "Log", "l", "[Other]\nx=1\n[MAIN]\nLog=l\n"},
      {"lone CR line ends followed", "[MAIN]\rURL=u\r", "Log", "l",
       "[MAIN]\rURL=u\rLog=l\r"},
      {"line end of the first line followed", "[MAIN]\nURL=u\r\n", "Log", "l",
       "[MAIN]\nURL=u\r\nLog=l\n"},
      {"bytes outside UTF-8 kept", "[X]\nname=Gr\xFCn\n", "URL", "\xC3\xBC",
       "[X]\nname=Gr\xFCn\n[MAIN]\nURL=\xC3\xBC\n"},
      {"byte-order mark kept", "\xEF\xBB\xBF[MAIN]\nURL=a\n", "URL", "b",
       "\xEF\xBB\xBF[MAIN]\nURL=b\n"},
      {"value cut at a line break", "", "URL", "a\r\n[Evil]\nx=1",
       "[MAIN]\r\nURL=a\r\n"},
  };
  for (const WriteCase& c : cases) {
    const std::string result = WithIniValue(c.content, "MAIN", c.key, c.value);
    EXPECT_EQ(result, c.expected) << c.name;
    // A value is stored up to its first CR or LF: "a\r\n[Evil]\nx=1" must come back as "a", or its
    // rest would become a section and a key of the file. Without a line break find_first_of gives
    // npos, and substr keeps the whole value.
    std::string stored = c.value.substr(0, c.value.find_first_of("\r\n"));
    // Reading the key back also shows that an empty value is found as "" and not reported as
    // missing.
    EXPECT_EQ(FindIniValue(result, "MAIN", c.key), stored) << c.name;
  }
}

// The names as the lookups see them, so that a warning about one is about
// what FindIniValue would not find.
TEST(ListIniNames, ListsTheHeadersAndKeysTheLookupsSee) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> expected;  // "LINE [SECTION] KEY"
  };
  const Case cases[] = {
      {"headers and keys, trimmed",
       "[MAIN]\r\n  URL = x\r\n[ REPORT ]\nPrice=1",
       {"1 [MAIN] ", "2 [MAIN] URL", "3 [REPORT] ", "4 [REPORT] Price"}},
      {"a key above every header",
       "Log=x\n[MAIN]\n",
       {"1 [] Log", "2 [MAIN] "}},
      {"comments, blanks and lines without '=' left out",
       "; [COLECT]\n\n[MAIN]\nno value here\n;URL=x\n",
       {"3 [MAIN] "}},
      {"a byte-order mark before the first header",
       "\xEF\xBB\xBF[MAIN]\n",
       {"1 [MAIN] "}},
      {"a name in Windows-1252 decoded",
       "[Z\xE4hler]\n",
       {"1 [Z\xC3\xA4hler] "}},
      {"lines ended by a lone CR",
       "[MAIN]\rURL=x\r",
       {"1 [MAIN] ", "2 [MAIN] URL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> listed;
    for (const IniName& name : ListIniNames(c.content)) {
      // A header comes with an empty key, so its text ends in the blank after "]", as in "1 [MAIN]
      // "; that blank tells it from a key's entry.
      listed.push_back(std::to_string(name.line) + " [" + name.section + "] " +
                       name.key);
    }
    EXPECT_EQ(listed, c.expected);
  }
}

// The limit counts UTF-16 units, not bytes or characters: the euro sign takes three bytes but one
// unit, the emoji four bytes and two units. After 2045 letters the emoji just fits, as 2045 + 2 =
// 2047; after 2046 it would need 2048, so it is dropped whole.
TEST(CutToUtf16Units, CountsUtf16UnitsAndKeepsCharactersWhole) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // a surrogate pair in UTF-16
  const std::string euro = "\xE2\x82\xAC";
  const std::string u_umlaut = "\xC3\xBC";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"short", "abc", "abc"},
      {"ASCII", std::string(3000, 'a'), std::string(2047, 'a')},
      {"two-byte characters",
       [&] {
         // 3000 characters of two bytes each, 6000 bytes in all; the cut leaves 2047 characters,
         // which are 4094 bytes. A limit in bytes would stop at about half of that.
         std::string s;
         for (int i = 0; i < 3000; ++i) s += u_umlaut;
         return s;
       }(),
       [&] {
         std::string s;
         for (int i = 0; i < 2047; ++i) s += u_umlaut;
         return s;
       }()},
      {"three-byte character last", std::string(2046, 'a') + euro + "b",
       std::string(2046, 'a') + euro},
      {"pair fits", std::string(2045, 'a') + emoji + "b",
       std::string(2045, 'a') + emoji},
      {"pair would be split", std::string(2046, 'a') + emoji,
       std::string(2046, 'a')},
  };
  for (const Case& c : cases) {
    // 2047 is also the length to which TIniFile::ReadString cuts a longer value, as the test in
    // ini_file_test.cpp shows.
    EXPECT_EQ(CutToUtf16Units(c.text, 2047), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace torvalin
