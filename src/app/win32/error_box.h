// The error box on Win32: the application title and the modal message box
// through which every failure that ends a message's handling reaches the
// user.
#ifndef TORVALIN_APP_WIN32_ERROR_BOX_H_
#define TORVALIN_APP_WIN32_ERROR_BOX_H_

#include <windows.h>

#include <exception>
#include <string>

namespace torvalin::win32 {

// The executable's file name (its path taken with room for 255
// characters) without its folder, cut before its first ".", every
// character after the first lower-cased by CharLowerW.
std::wstring ApplicationTitle();

// Shows |failure| by the error box's steps: the mouse capture is released,
// and MessageBoxW shows the text under the application title with the
// error icon and one OK button, owned by the active window while it is
// shown; the focus then returns to the control that had it.
void ReportFailure(const std::exception_ptr& failure);

// Runs |handler|; a failure leaving it is reported and goes no further.
template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ReportFailure(std::current_exception());
  }
}

}  // namespace torvalin::win32

#endif  // TORVALIN_APP_WIN32_ERROR_BOX_H_
