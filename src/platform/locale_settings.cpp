#include "platform/locale_settings.h"

#include <clocale>
#include <cstddef>
#include <string_view>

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

namespace {

// Length of the valid UTF-8 character at the start of |text|, 0 when the
// bytes there do not form one.
std::size_t Utf8CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  unsigned int code_point;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  const bool overlong = (length == 3 && code_point < 0x800) ||
                        (length == 4 && code_point < 0x10000);
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (overlong || surrogate || code_point > 0x10FFFF) return 0;
  return length;
}

std::string Utf8FromCodePoint(unsigned int code_point) {
  std::string text;
  if (code_point < 0x800) {
    text += static_cast<char>(0xC0 | (code_point >> 6));
  } else {
    text += static_cast<char>(0xE0 | (code_point >> 12));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  }
  text += static_cast<char>(0x80 | (code_point & 0x3F));
  return text;
}

// The Windows-1252 character of a byte from 0x80 up, in UTF-8. The five
// bytes that code page leaves undefined keep their C1 control character.
std::string Windows1252Character(unsigned char byte) {
  static constexpr unsigned short kFrom80To9F[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  const unsigned int code_point = byte < 0xA0 ? kFrom80To9F[byte - 0x80] : byte;
  return Utf8FromCodePoint(code_point);
}

}  // namespace

std::string LocaleDecimalSeparator() {
  const std::lconv* conventions = std::localeconv();
  const std::string_view point =
      conventions != nullptr && conventions->decimal_point != nullptr
          ? std::string_view(conventions->decimal_point)
          : std::string_view();
  if (point.empty()) return ".";
  const std::size_t length = Utf8CharacterLength(point);
  if (length == 0) {
    return Windows1252Character(static_cast<unsigned char>(point[0]));
  }
  return std::string(point.substr(0, length));
}

#endif

}  // namespace torvalin
