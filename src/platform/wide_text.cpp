// Built for Windows only: the conversions go through the Win32 API.
#include "platform/wide_text.h"

#include <windows.h>

#include <climits>

namespace torvalin {

std::string Utf8FromWide(std::wstring_view text) {
  // The API takes its length as an int and fails on a length of 0, so an empty text and one too
  // long to pass both end here as an empty string.
  if (text.empty() || text.size() > INT_MAX) return std::string();
  const int length = static_cast<int>(text.size());
  // The first call has no buffer and only returns the size needed. As the length is given, no
  // terminating null is counted or written, so the string gets exactly |size| bytes.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr,
                                       0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), size,
                      nullptr, nullptr);
  return result;
}

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return std::wstring();
  const int length = static_cast<int>(utf8.size());
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring result(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, result.data(), size);
  return result;
}

}  // namespace torvalin
