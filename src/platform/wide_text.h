// Conversion between the program's UTF-8 texts and the UTF-16 texts of the
// Win32 API, which every call into Windows goes through (its W functions).
#ifndef TORVALIN_PLATFORM_WIDE_TEXT_H_
#define TORVALIN_PLATFORM_WIDE_TEXT_H_

#ifdef _WIN32

#include <string>
#include <string_view>

namespace torvalin {

// |text| in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// |utf8| in UTF-16; a byte that is no valid UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);

}  // namespace torvalin

#endif  // _WIN32

#endif  // TORVALIN_PLATFORM_WIDE_TEXT_H_
