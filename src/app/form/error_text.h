// The error box's text and the application title that heads it, without
// any window toolkit.
#ifndef TORVALIN_APP_FORM_ERROR_TEXT_H_
#define TORVALIN_APP_FORM_ERROR_TEXT_H_

#include <exception>
#include <string>
#include <string_view>

namespace torvalin::form {

// The executable's file name without its folder ("/" and, on Windows, "\"
// and a drive's ":" end a folder), cut before its first ".". The title is
// this with every character after the first in lower case, which each
// front end does with its toolkit's lower case (on Windows CharLowerW).
std::string ApplicationName(std::string_view executable_path);

// The text shown for |failure|: the innermost nested failure's message
// (unless empty), with a "." appended when it ends in a character above
// ".". A failure that is no std::exception carries no text.
std::string ErrorBoxText(const std::exception_ptr& failure);

}  // namespace torvalin::form

#endif  // TORVALIN_APP_FORM_ERROR_TEXT_H_
