// The error box on Win32: the application title and the modal message box
// through which every failure that ends a message's handling reaches the
// user.
#ifndef TORVALIN_APP_WIN32_ERROR_BOX_H_
#define TORVALIN_APP_WIN32_ERROR_BOX_H_

#include <windows.h>

#include <exception>
#include <string>

#include "app/form/error_box.h"

namespace torvalin::win32 {

// The executable's file name (its path taken with room for 255
// characters) without its folder, cut before its first ".", every
// character after the first lower-cased by CharLowerW.
std::wstring ApplicationTitle();

// MessageBoxW with |text| under |title|, the error icon and one OK button,
// owned by the active window while it is shown; the focus then returns to
// the control that had it.
void ShowErrorBox(const std::wstring& text, const std::wstring& title);

// The running program's error box: the mouse capture released, the text
// shown under ApplicationTitle.
class Win32ErrorBox : public form::ErrorBoxToolkit {
 public:
  void ReleaseMouseCapture() override;
  void ShowError(const std::string& text) override;
};

// Shows |failure| by the error box's steps.
void ReportFailure(const std::exception_ptr& failure);

}  // namespace torvalin::win32

#endif  // TORVALIN_APP_WIN32_ERROR_BOX_H_
