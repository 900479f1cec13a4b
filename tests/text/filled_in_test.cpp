/*
 * Checks that FilledIn puts each value in place of its name in braces, in whatever order and
 * however often the text has it, and leaves unknown names and unclosed braces as written.
 */
#include "text/filled_in.h"

#include <gtest/gtest.h>

namespace torvalin {
namespace {

TEST(FilledIn, FillsEachNamedBlankWhereverTheTextPutsIt) {
  struct Case {
    const char* text;
    const char* filled;
  };
  const Case cases[] = {
      {"{first} to {last}", "1 to 9"},
      {"{last} ← {first}", "9 ← 1"},
      {"{first}{first}", "11"},
      {"{other} and { and }", "{other} and { and }"},
      {"no blanks", "no blanks"},
      {"{first", "{first"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilledIn(c.text, {{"first", "1"}, {"last", "9"}}), c.filled)
        << c.text;
  }
}

}  // namespace
}  // namespace torvalin
