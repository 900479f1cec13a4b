/*
 * Exercises CsvTable in memory, without a file: filling it by AppendLine, AppendRow and SetText,
 * reading it back by lines() and Text(), and looking up words. ContainsWord is tested most, since
 * its answers depend on the characters around a match and must follow each change to the lines.
 * Text() and SetText() are each other's counterpart: one ends the lines with CR LF, the other
 * splits at line ends.
 */
#include "table/csv_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvalin {
namespace {

using Lines = std::vector<std::string>;

CsvTable TableOf(const Lines& lines) {
  CsvTable table;
  for (const std::string& line : lines) table.AppendLine(line);
  return table;
}

TEST(CsvTableTest, ContainsWordFindsWholeWordsOnly) {
  // Each date stands in one line only, so a case cannot be answered by the line of another. The
  // literals with \xC3\xA9 before a date are split because a hex escape would take the digits
  // behind it as its own.
  const CsvTable table = TableOf({
      "Date;Value",
      "2024-03-04;1234,57",
      "seen 2024-03-05 ok",
      "x2024-03-06",
      "2024-03-077",
      "_2024-03-08;1,00",
      "2024-03-09_",
      "\xC3\xA9"
      "2024-03-10",
      "2024-03-11\xC3\xA9",
      "(2024-03-12)",
      "x2024-03-13 2024-03-13",
      "at the end 2024-03-14",
      "2024-03-15;",
  });
  struct Case {
    const char* word;
    bool found;
  };
  const Case cases[] = {
      {.word = "2024-03-04", .found = true},   // a row's date, followed by ";"
      {.word = "2024-03-05", .found = true},   // in a note between blanks
      {.word = "2024-03-06", .found = false},  // letter before
      {.word = "2024-03-07", .found = false},  // digit after
      {.word = "2024-03-08", .found = false},  // "_" before
      {.word = "2024-03-09", .found = false},  // "_" after
      {.word = "2024-03-10", .found = false},  // a non-ASCII letter before
      {.word = "2024-03-11", .found = false},  // a non-ASCII letter after
      {.word = "2024-03-12", .found = true},   // between brackets
      // the second occurrence is a word
      {.word = "2024-03-13", .found = true},
      // at a line's end, the next line follows
      {.word = "2024-03-14", .found = true},
      {.word = "2024-03-15", .found = true},
      {.word = "2024-03-16", .found = false},  // nowhere
      {.word = "2024-03-0", .found = false},   // only part of a word
      {.word = "date", .found = true},         // letter case ignored
      {.word = "VALUE", .found = true},
      {.word = "Dat", .found = false},
      {.word = "", .found = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.ContainsWord(c.word), c.found) << c.word;
  }
  EXPECT_FALSE(CsvTable().ContainsWord("2024-03-04"));
}

TEST(CsvTableTest, ContainsWordFollowsEveryChange) {
  // The lookups of a run come between the appends of its rows, and other
  // lookups may come between them.
  CsvTable table = TableOf({"Date;Value", "note: 2024-03-04 checked"});
  EXPECT_TRUE(table.ContainsWord("2024-03-04"));
  // Asked before the row exists, so that an answer remembered from here would show up as wrong
  // after the append.
  EXPECT_FALSE(table.ContainsWord("2024-03-05"));
  table.AppendRow("2024-03-05", 1, ",");
  EXPECT_TRUE(table.ContainsWord("2024-03-05"));
  EXPECT_TRUE(table.ContainsWord("checked"));
  // One line with three dates: a letter before the first and a digit after the second hide them,
  // while brackets leave the third a word.
  table.AppendLine("x2024-03-06 2024-03-077 (2024-03-08)");
  EXPECT_FALSE(table.ContainsWord("2024-03-06"));
  EXPECT_FALSE(table.ContainsWord("2024-03-07"));
  EXPECT_TRUE(table.ContainsWord("2024-03-08"));
  EXPECT_TRUE(table.ContainsWord("2024-03-05"));
  table.Clear();
  EXPECT_FALSE(table.ContainsWord("2024-03-05"));
  table.AppendLine("2024-03-09;1,00");
  EXPECT_TRUE(table.ContainsWord("2024-03-09"));
  // SetText replaces the lines, so the date found just before must be gone.
  table.SetText("Date;Value\r\n2024-03-10;2,00\r\n");
  EXPECT_FALSE(table.ContainsWord("2024-03-09"));
  EXPECT_TRUE(table.ContainsWord("2024-03-10"));
}

TEST(CsvTableTest, LineEndsSeparateWords) {
  // Were the lines joined without a gap, the date and the "5" would run together as 2024-03-045
  // and the date would not be found. Words are sought in text joined by CR LF, so "y\r\nz"
  // matches, while "x" is followed by a blank.
  const CsvTable table = TableOf({"a 2024-03-04", "5", "x y", "z"});
  EXPECT_TRUE(table.ContainsWord("2024-03-04"));
  EXPECT_TRUE(table.ContainsWord("y\r\nz"));  // across a line end
  EXPECT_FALSE(table.ContainsWord("x\r\nz"));
}

TEST(CsvTableTest, TextEndsEveryLineWithCrLf) {
  EXPECT_EQ(CsvTable().Text(), "");
  EXPECT_EQ(TableOf({"Date;Value"}).Text(), "Date;Value\r\n");
  EXPECT_EQ(TableOf({"", "a", ""}).Text(), "\r\na\r\n\r\n");
}

TEST(CsvTableTest, AppendRowWritesDateAndValueText) {
  CsvTable table = TableOf({"Date;Value"});
  // Two decimals are written: 1234.5678 gives 1234,57, and -0.004 rounds to 0.00 without a minus
  // sign. 123456789.12 goes to the exponent form with eight significant digits, 1,2345679E08.
  table.AppendRow("2024-03-04", 1234.5678L, ",");
  table.AppendRow("2024-03-05", -0.004L, ".");
  table.AppendRow("2024-03-06", 123456789.12L, ",");
  EXPECT_EQ(table.lines(),
            (Lines{"Date;Value", "2024-03-04;1234,57", "2024-03-05;0.00",
                   "2024-03-06;1,2345679E08"}));
  EXPECT_TRUE(table.ContainsWord("2024-03-05"));
}

TEST(CsvTableTest, LongLinesStayWhole) {
  const std::string long_line = std::string(10000, 'n') + " 2024-03-04";
  CsvTable table = TableOf({long_line});
  EXPECT_EQ(table.lines(), Lines{long_line});
  EXPECT_EQ(table.Text(), long_line + "\r\n");
  EXPECT_TRUE(table.ContainsWord("2024-03-04"));
}

TEST(CsvTableTest, SetTextSplitsAtLineEnds) {
  struct Case {
    const char* text;
    Lines lines;
  };
  // A line end closes a line and opens none, so "a\n" would be one line and "a\n\n" is two. A CR
  // without LF stays in its line here, whereas loading "abc\rdef\r\n" from a file drops it.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"\n", {""}},
      {"a\n\n", {"a", ""}},
      {"\r\n\r\n", {"", ""}},
      {"a\rb\n", {"a\rb"}},
  };
  for (const Case& c : cases) {
    // The line "old" must vanish in each case, even when the new text is empty.
    CsvTable table = TableOf({"old"});
    table.SetText(c.text);
    EXPECT_EQ(table.lines(), c.lines) << c.text;
  }

  CsvTable table = TableOf({"Date;Value", "", "2024-03-04;1,00"});
  const std::string text = table.Text();
  table.SetText(text);
  EXPECT_EQ(table.Text(), text);
}

TEST(CsvTableTest, ClearEmptiesTheTable) {
  CsvTable table = TableOf({"a", "b"});
  EXPECT_FALSE(table.empty());
  table.Clear();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.Text(), "");
}

}  // namespace
}  // namespace torvalin
