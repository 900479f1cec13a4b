#include "platform/locale_settings.h"

#include <clocale>
#include <cstddef>
#include <string_view>

#include "platform/text_encoding.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text.h"
#endif

namespace torvalin {

#ifdef _WIN32

std::string LocaleDecimalSeparator() {
  // The user's regional settings, their own changes included; read afresh
  // on each call, so a change Windows announces applies at once.
  wchar_t symbol[16] = {};
  const int length =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol,
                      static_cast<int>(std::size(symbol)));
  if (length <= 1) return ".";
  // The first character, a surrogate pair taken whole.
  const std::size_t first =
      symbol[0] >= 0xD800 && symbol[0] <= 0xDBFF && length > 2 ? 2 : 1;
  return Utf8FromWide(std::wstring_view(symbol, first));
}

#else

std::string LocaleDecimalSeparator() {
  const std::lconv* conventions = std::localeconv();
  const std::string_view point =
      conventions != nullptr && conventions->decimal_point != nullptr
          ? std::string_view(conventions->decimal_point)
          : std::string_view();
  if (point.empty()) return ".";
  const std::size_t length = Utf8CharacterLength(point);
  if (length == 0) {
    std::string character;
    AppendUtf8(Windows1252CodePoint(static_cast<unsigned char>(point[0])),
               character);
    return character;
  }
  return std::string(point.substr(0, length));
}

#endif

}  // namespace torvalin
