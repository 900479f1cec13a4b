/*
 * Brings a failure to the user in a modal Win32 message box. ReportFailure hands a temporary
 * Win32ErrorBox to the shared form code; its ShowError converts the UTF-8 text and derives the
 * title afresh for each box.
 */
#include "app/win32/error_box.h"

#include <string_view>

#include "app/form/error_text.h"
#include "platform/wide_text.h"

namespace torvalin::win32 {

std::wstring ApplicationTitle() {
  wchar_t path[256] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, 256);
  std::wstring title = WideFromUtf8(
      form::ApplicationName(Utf8FromWide(std::wstring_view(path, length))));
  if (title.size() > 1) CharLowerW(title.data() + 1);
  return title;
}

void ShowErrorBox(const std::wstring& text, const std::wstring& title) {
  HWND owner = GetActiveWindow();
  if (owner != nullptr && !IsWindowVisible(owner)) owner = nullptr;
  // Read before the box opens, as the box takes the focus; the control may be destroyed meanwhile,
  // hence IsWindow.
  HWND focus = GetFocus();
  MessageBoxW(owner, text.c_str(), title.c_str(), MB_ICONERROR | MB_OK);
  if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
}

void Win32ErrorBox::ReleaseMouseCapture() {
  if (GetCapture() != nullptr) ReleaseCapture();
}

void Win32ErrorBox::ShowError(const std::string& text) {
  ShowErrorBox(WideFromUtf8(text), ApplicationTitle());
}

void ReportFailure(const std::exception_ptr& failure) {
  Win32ErrorBox box;
  form::ReportFailure(box, failure);
}

}  // namespace torvalin::win32
