#include "platform/text_encoding.h"

#include <cstdint>

namespace torvalin {

namespace {

// Windows-1252 at 0x80..0x9F; every byte from 0xA0 up is the character of
// its own code, as in Latin-1.
constexpr char16_t kWindows1252From80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsContinuationByte(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The UTF-16 code units of the character that |byte| begins; 0 for a
// continuation byte.
std::size_t Utf16UnitsBegunBy(uint8_t byte) {
  if (IsContinuationByte(byte)) return 0;
  return byte >= 0xF0 ? 2 : 1;  // four bytes take a surrogate pair
}

}  // namespace

std::size_t Utf8CharacterLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const Utf8Character character = DecodeUtf8Character(bytes);
  return character.valid ? character.length : 0;
}

Utf8Character DecodeUtf8Character(std::string_view bytes) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto byte = [&bytes](std::size_t i) {
    return static_cast<uint8_t>(bytes[i]);
  };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  // The ranges of the second byte leave out overlong forms (E0, F0),
  // surrogates (ED) and code points above U+10FFFF (F4); C0, C1 and F5..FF
  // would only begin overlong forms or such code points.
  std::size_t length;
  char32_t code_point;
  uint8_t second_low = 0x80, second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const bool fits = i < bytes.size() &&
                      (i == 1 ? byte(i) >= second_low && byte(i) <= second_high
                              : IsContinuationByte(byte(i)));
    // The bytes so far began a character that this one cannot go on.
    if (!fits) return {kReplacement, i, false};
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  return {code_point, length, true};
}

char32_t Windows1252CodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kWindows1252From80To9F[byte - 0x80];
  return byte;
}

void AppendUtf8(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

void AppendUtf8OrWindows1252(std::string_view bytes, std::string& out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII, by far the most common case, are copied as they are.
    std::size_t ascii_end = i;
    while (ascii_end < bytes.size() &&
           static_cast<uint8_t>(bytes[ascii_end]) < 0x80) {
      ++ascii_end;
    }
    out.append(bytes, i, ascii_end - i);
    i = ascii_end;
    if (i == bytes.size()) break;

    const std::size_t length = Utf8CharacterLength(bytes.substr(i));
    if (length > 0) {
      out.append(bytes, i, length);
      i += length;
      continue;
    }
    AppendUtf8(Windows1252CodePoint(static_cast<uint8_t>(bytes[i])), out);
    ++i;
  }
}

std::string DecodeUtf8OrWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendUtf8OrWindows1252(bytes, out);
  return out;
}

std::size_t Utf16UnitCount(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) units += Utf16UnitsBegunBy(static_cast<uint8_t>(c));
  return units;
}

std::size_t Utf8PrefixWithinUtf16Units(std::string_view utf8,
                                       std::size_t max_units) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const std::size_t needed = Utf16UnitsBegunBy(static_cast<uint8_t>(utf8[i]));
    // A character beyond the Basic Multilingual Plane is left out whole
    // when only the first half of its surrogate pair would fit.
    if (needed > 0 && units + needed > max_units) return i;
    units += needed;
  }
  return utf8.size();
}

}  // namespace torvalin
