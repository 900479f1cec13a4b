/*
 * Checks how a program path becomes the error box's title and how a stored exception becomes its
 * text. The cases stand in tables run with EXPECT, so a failing row names its input and the later
 * rows still run. Failures are handed over as std::exception_ptr, the nested ones built by a
 * helper.
 */
#include "app/qt/error_box.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "app/form/error_text.h"

namespace torvalin::qt {
namespace {

struct TitleCase {
  const char* path;
  const char* title;
};

TEST(ApplicationTitleTest, FileNameCutAtFirstDotAndLowerCasedAfterFirst) {
  // "Abcd.backup.exe" tells the first dot from the last: a cut at the last would leave
  // "Abcd.backup".
  const TitleCase cases[] = {
      {"/opt/torvalin/ABCD", "Abcd"},
      {"/opt/torvalin/abcd", "abcd"},
      {"/opt/torvalin/Abcd.backup", "Abcd"},
      {"ABCD.EXE", "Abcd"},
      {"abcd.exe", "abcd"},
      {"Abcd.backup.exe", "Abcd"},
      {"/opt/v1.2/Torvalin", "Torvalin"},  // a dot in the folder stays out
      {"/opt/torvalin/ÄÖÜ", "Äöü"},        // not only ASCII letters
      {"/opt/torvalin/x", "x"},
      {"/opt/torvalin/.hidden", ""},
  };
  for (const TitleCase& c : cases) {
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(c.path)).toStdString(),
              c.title)
        << c.path;
  }
}

struct TextCase {
  const char* message;
  const char* shown;
};

// The rule's own cases are those of FailureText; here only that the box
// shows its text, non-ASCII characters included.
TEST(ErrorBoxTextTest, ShowsTheFailuresTextWithTheFullStopRule) {
  const TextCase cases[] = {
      {"'abc' is not a valid integer value",
       "'abc' is not a valid integer value."},
      {"Stream write error.", "Stream write error."},
      {"", ""},
      {"Grüße", "Grüße."},
  };
  for (const TextCase& c : cases) {
    const auto failure = std::make_exception_ptr(std::runtime_error(c.message));
    EXPECT_EQ(form::ErrorBoxText(failure), c.shown) << c.message;
  }
}

std::exception_ptr Nested(const std::string& outer, const std::string& inner) {
  try {
    try {
      throw std::runtime_error(inner);
    } catch (...) {
      // Must run inside the handler: it attaches the exception being handled, here |inner|, to the
      // new outer one.
      std::throw_with_nested(std::runtime_error(outer));
    }
  } catch (...) {
    return std::current_exception();
  }
  // Not reached, as the try block always throws.
  return nullptr;
}

TEST(ErrorBoxTextTest, InnermostMessageUnlessEmpty) {
  EXPECT_EQ(form::ErrorBoxText(Nested("outer", "inner")), "inner.");
  EXPECT_EQ(form::ErrorBoxText(Nested("outer", "")), "outer.");
}

TEST(ErrorBoxTextTest, FailureWithoutMessageShowsEmptyText) {
  // An int has no what() to read, and a null pointer holds no exception; neither text gets a full
  // stop.
  EXPECT_TRUE(form::ErrorBoxText(std::make_exception_ptr(42)).empty());
  EXPECT_TRUE(form::ErrorBoxText(nullptr).empty());
}

}  // namespace
}  // namespace torvalin::qt
