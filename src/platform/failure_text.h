// The text under which a failure is shown to the user, in the error box
// of the window and on the command line alike.
#ifndef TORVALIN_PLATFORM_FAILURE_TEXT_H_
#define TORVALIN_PLATFORM_FAILURE_TEXT_H_

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace torvalin {

// How many characters of a text from the user or a file a message quotes.
inline constexpr std::size_t kShownTextCharacters = 40;

// |text| as a message quotes it: its first kShownTextCharacters
// characters (UTF-8, a character being a byte that is no continuation
// byte with those that follow it), and "…" (U+2026) after them when that
// cut something off, so that a value of any length gives a short message.
std::string ShownText(std::string_view text);

// |message| with a "." appended when its last character's code lies above
// that of "." (so "…value" gets one, "…value." "…!" "…)" do not).
std::string WithFullStop(std::string message);

// Both of the above: the text the user sees for |failure|.
std::string FailureText(const std::exception& failure);

// FailureText with the file the failure is about in front where the text
// does not name it (Exception::file): "nope.csv: The specified file was
// not found.", as the command line tells it. The window's error box keeps
// the text alone.
std::string FailureTextNamingFile(const std::exception& failure);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_FAILURE_TEXT_H_
