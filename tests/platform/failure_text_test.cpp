/*
 * Checks how the text of a failure is made ready to be shown: a message gets a full stop depending
 * on its last character, and from nested exceptions the innermost message that is not empty is
 * taken. WithFullStop is tested alone on a table, then FailureText on real nested exceptions,
 * where both rules act together.
 */
#include "platform/failure_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/errors.h"

namespace torvalin {
namespace {

TEST(FailureTextTest, FullStopRule) {
  struct Case {
    const char* message;
    const char* shown;
  };
  // Letters, digits and the marks : ; / ? get a stop, as does a last byte outside ASCII. Other
  // endings, a line break or an empty message stay as they are.
  const Case cases[] = {
      {"'abc' is not a valid integer value",
       "'abc' is not a valid integer value."},
      {"Stream write error", "Stream write error."},
      {"ends in a digit 5", "ends in a digit 5."},
      {"colon:", "colon:."},
      {"semicolon;", "semicolon;."},
      {"slash/", "slash/."},
      {"question?", "question?."},
      {"already.", "already."},
      {"loud!", "loud!"},
      {"(closed)", "(closed)"},
      {"comma,", "comma,"},
      {"hyphen-", "hyphen-"},
      {"apostrophe'", "apostrophe'"},
      {"quote\"", "quote\""},
      {"space ", "space "},
      {"line\n", "line\n"},
      {"line\r\n", "line\r\n"},
      {"", ""},
      {"umlaut \xC3\xA4", "umlaut \xC3\xA4."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithFullStop(c.message), c.shown) << c.message;
  }
}

TEST(FailureTextTest, InnermostNestedMessageWinsUnlessEmpty) {
  try {
    try {
      throw EConvertError("inner");
    } catch (...) {
      std::throw_with_nested(Exception("outer"));
    }
  } catch (const std::exception& failure) {
    EXPECT_EQ(FailureText(failure), "inner.");
  }

  // With an empty inner message the search falls back to the outer one, so the user never sees a
  // bare full stop.
  try {
    try {
      throw Exception("");
    } catch (...) {
      std::throw_with_nested(Exception("outer"));
    }
  } catch (const std::exception& failure) {
    EXPECT_EQ(FailureText(failure), "outer.");
  }

  EXPECT_EQ(FailureText(EWriteError("Stream write error")),
            "Stream write error.");
}

}  // namespace
}  // namespace torvalin
